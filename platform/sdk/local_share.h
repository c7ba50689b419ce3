#pragma once
// The share sheet on the desktop: the text and the link go to the clipboard, where the player
// can paste them anywhere, and the outcome follows on the next frame.
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/share.h"

namespace tw::sdk {

// Puts text on the system clipboard; false when it could not.
using ClipboardWriter = std::function<bool(const std::string& text)>;

inline constexpr char kClipboardApp[] = "Clipboard";

class ClipboardShareSheet : public ShareSheet {
 public:
  ClipboardShareSheet(Engine& engine, ClipboardWriter clipboard)
      : engine_(engine), clipboard_(std::move(clipboard)) {}
  void Share(ShareRequest request) override;

 private:
  Engine& engine_;
  ClipboardWriter clipboard_;
};

// What the player sees after a share: a short note above the screen that the text is on the
// clipboard, gone after a moment.
inline constexpr char kCopiedText[] = "Copied to the clipboard";
inline constexpr double kToastSeconds = 2;

class ShareToast : public ComponentBase<ShareToast> {
 public:
  double secondsLeft = kToastSeconds;
  void Update() override;
};

// What lands on the clipboard: the text, then the link on a line of its own. Not the attached
// file's path: it names a folder of this computer, and means nothing to whoever reads the text.
std::string ClipboardText(const ShareRequest& request);

// The short note that the text is on the clipboard.
void ShowCopiedToast(Engine& engine);

}  // namespace tw::sdk
