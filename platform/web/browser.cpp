/*
 * Joins the game to the JavaScript of the page it runs in. Frame, failure and vibration calls go
 * one way, each skipped when the page or browser has no such function. A share also needs an
 * answer: its callback waits in Pending() under a number, the page passes that number back to
 * tw_share_finished, and the callback is then queued on the engine.
 */
#include "platform/web/browser.h"

#include <emscripten.h>

#include <functional>
#include <map>

#include "platform/sdk/local_share.h"
#include "platform/sdk/main_thread.h"

namespace tw::web {
namespace {

// How a share ended, as the page reports it.
enum PageShareOutcome { kNotShared = 0, kShared = 1, kCopied = 2 };

// The bodies are JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, PageAfterFrame, (), {
  if (Module.tarnwickAfterFrame) Module.tarnwickAfterFrame();
});

EM_JS(void, PageCannotStart, (const char* why), {
  if (Module.tarnwickCannotStart) Module.tarnwickCannotStart(UTF8ToString(why));
});

EM_JS(void, PageVibrate, (), {
  if (navigator.vibrate) navigator.vibrate(80);
});

EM_JS(void, PageShare, (int id, const char* subject, const char* text, const char* file), {
  const done = (outcome) => Module._tw_share_finished(id, outcome);
  const page = location.origin + location.pathname;
  const data = {title: UTF8ToString(subject), text: UTF8ToString(text), url: page};
  const path = UTF8ToString(file);
  if (path && navigator.canShare && typeof File === "function") {
    // A screenshot that cannot be read costs only the picture: data.files stays unset and the text
    // and address are still shared.
    try {
      const name = path.slice(path.lastIndexOf("/") + 1);
      const files = [new File([FS.readFile(path)], name, {type: "image/png"})];
      // A browser may have a share sheet and still refuse files, so this very file is tried first.
      if (navigator.canShare({files: files})) data.files = files;
    } catch (e) {
      console.warn("sharing without the screenshot: " + e);
    }
  }
  if (navigator.share) {
    // The player may close the sheet: that is an outcome, not an error.
    navigator.share(data).then(() => done(1), () => done(0));
  } else if (navigator.clipboard && navigator.clipboard.writeText) {
    // The copy ends as outcome 2, which the game hears as Shared with kClipboardApp as the app's
    // name.
    navigator.clipboard.writeText(data.text + "\n" + page).then(() => done(2), (e) => {
      console.error("cannot copy: " + e);
      done(0);
    });
  } else {
    // Put off by a timer so that the answer never arrives while Share is still running.
    setTimeout(() => done(0), 0);
  }
});
// clang-format on

struct PendingShare {
  // Not owned: the engine has to outlive the share, since the answer uses it.
  Engine* engine;
  std::function<void(ShareOutcome, const std::string&)> onResult;
};
std::map<int, PendingShare>& Pending() {
  static std::map<int, PendingShare> pending;
  return pending;
}

}  // namespace

void AfterFrame() { PageAfterFrame(); }

void CannotStart(const std::string& why) { PageCannotStart(why.c_str()); }

void Vibrate() { PageVibrate(); }

void BrowserShareSheet::Share(ShareRequest request) {
  static int lastId = 0;
  int id = ++lastId;
  // Stored before the page is asked, so that the answer finds its entry.
  Pending()[id] = {&engine_, std::move(request.onResult)};
  // The pointers need to last only for this call, because PageShare turns them into JavaScript
  // strings before it returns.
  PageShare(id, request.subject.c_str(), request.text.c_str(), request.filePath.c_str());
}

}  // namespace tw::web

// The page's answer to a share: between frames, so the game hears of it on its next one.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_share_finished(int id, int outcome) {
  using namespace tw;
  auto found = web::Pending().find(id);
  // The entry goes with the first answer, so a second one for the same number ends here.
  if (found == web::Pending().end()) return;
  web::PendingShare share = std::move(found->second);
  web::Pending().erase(found);
  if (outcome == web::kCopied) sdk::ShowCopiedToast(*share.engine);
  if (!share.onResult) return;
  sdk::RunLater(*share.engine, 0, [onResult = std::move(share.onResult), outcome] {
    if (outcome == web::kNotShared)
      onResult(ShareOutcome::NotShared, "");
    else
      onResult(ShareOutcome::Shared, outcome == web::kCopied ? sdk::kClipboardApp : "");
  });
}
