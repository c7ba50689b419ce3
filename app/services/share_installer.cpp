// The share sheet: the clipboard in the window; in a script every share prints
// `share SUBJECT|TEXT|URL|FILE` and waits for `share shared|cancelled APP`.
#include <deque>

#include "app/service_installers.h"
#include "platform/sdk/local_share.h"

#ifdef TW_HAVE_WINDOW
#include "platform/sdk/desktop/desktop_sdk.h"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/browser.h"
#endif

namespace tw::app {
namespace {

class ScriptShareSheet : public ShareSheet {
 public:
  explicit ScriptShareSheet(script::ScriptOutput& out) : out_(out) {}

  void Share(ShareRequest request) override {
    out_.Line("share " + request.subject + "|" + request.text + "|" + request.url + "|" +
              request.filePath);
    waiting_.push_back(std::move(request.onResult));
  }

  // The oldest open share sheet reports its outcome.
  std::optional<std::string> Command(const std::vector<std::string>& args) {
    const std::string& what = args.at(0);
    if (what != "shared" && what != "cancelled")
      return "share is shared or cancelled, not \"" + what + "\"";
    if (waiting_.empty()) return "share " + what + ": no share sheet is open";
    auto onResult = std::move(waiting_.front());
    waiting_.pop_front();
    if (onResult)
      onResult(what == "shared" ? ShareOutcome::Shared : ShareOutcome::NotShared, args.at(1));
    return std::nullopt;
  }

 private:
  script::ScriptOutput& out_;
  std::deque<std::function<void(ShareOutcome, const std::string&)>> waiting_;
};

sdk::ClipboardWriter Clipboard(const ServiceContext& ctx) {
#if defined(TW_HAVE_WINDOW) && !defined(__EMSCRIPTEN__)
  if (ctx.window)
    return [](const std::string& text) { return sdk::desktop::SetClipboardText(text); };
#endif
  return nullptr;  // no window, no clipboard: every share reports that nothing was shared
}

}  // namespace

std::vector<script::CommandSpec> ShareCommands() {
  return {StandInCommand<ScriptShareSheet>("share", 2, 2, "share shared|cancelled APP",
                                           &Services::share, &ScriptShareSheet::Command)};
}

void InstallShare(ServiceContext& ctx) {
  if (ctx.scriptOut) {
    ctx.services.share = &ctx.Own<ScriptShareSheet>(*ctx.scriptOut);
    return;
  }
#ifdef __EMSCRIPTEN__
  // In the browser: its share sheet, or its clipboard where it has none.
  if (ctx.window) {
    ctx.services.share = &ctx.Own<tw::web::BrowserShareSheet>(*ctx.engine);
    return;
  }
#endif
  ctx.services.share = &ctx.Own<tw::sdk::ClipboardShareSheet>(*ctx.engine, Clipboard(ctx));
}

}  // namespace tw::app
