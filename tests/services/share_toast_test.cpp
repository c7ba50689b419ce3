// Sharing on the desktop copies to the clipboard and says so on screen for a moment; a copy that
// failed says nothing, and the outcome reports it. What is copied is for other people to read:
// the text and the link, never where the screenshot lies on this computer.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/local_share.h"
#include "tests/run/run_test_support.h"

namespace tw {
namespace {

class ShareToastTest : public testing::EngineTest {
 protected:
  GameObject* Toast() { return engine.Find("ShareToast"); }
  void Share(bool copies) {
    sdk::ClipboardShareSheet sheet(engine, [copies](const std::string& text) {
      copied = text;
      return copies;
    });
    ShareRequest request;
    request.SetText("I scored 42").SetUrl("https://example.org/game");
    request.filePath = "/home/player/.local/share/tarnwick/cache/shared img.png";
    request.onResult = [this](ShareOutcome o, const std::string&) { outcome = o; };
    sheet.Share(std::move(request));
  }
  static inline std::string copied;
  std::optional<ShareOutcome> outcome;
};

TEST_F(ShareToastTest, ACopyShowsTheNoteAboveThePanelsForAMoment) {
  Build([](Engine&) {});
  Share(true);
  Frames(1);
  ASSERT_NE(Toast(), nullptr);
  EXPECT_EQ(Toast()->GetComponent<Text>()->text, "Copied to the clipboard");
  EXPECT_EQ(Toast()->GetComponent<ScreenLayer>()->layer, UiLayer::Messages);
  EXPECT_EQ(outcome, ShareOutcome::Shared);
  Frames(static_cast<int>(sdk::kToastSeconds / kFrame) - 10);
  EXPECT_NE(Toast(), nullptr) << "gone before its time";
  Frames(20);
  EXPECT_EQ(Toast(), nullptr);
}

TEST_F(ShareToastTest, AFailedCopyShowsNothing) {
  Build([](Engine&) {});
  Share(false);
  Frames(2);
  EXPECT_EQ(Toast(), nullptr);
  EXPECT_EQ(outcome, ShareOutcome::NotShared);
}

TEST_F(ShareToastTest, TheCopiedTextHoldsTheTextAndTheLinkButNoPath) {
  Build([](Engine&) {});
  Share(true);
  EXPECT_EQ(copied, "I scored 42\nhttps://example.org/game");
}

}  // namespace
}  // namespace tw
