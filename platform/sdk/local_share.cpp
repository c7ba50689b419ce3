/*
 * Copies a share request's text to the clipboard, shows a short-lived note if that worked, and
 * reports the outcome through RunLater.
 */
#include "platform/sdk/local_share.h"

#include "platform/engine/widgets.h"
#include "platform/sdk/main_thread.h"

namespace tw::sdk {

std::string ClipboardText(const ShareRequest& request) {
  std::string text = request.text;
  // The line break is added only between two parts: a link without text stands alone, with no
  // empty line before it.
  if (!request.url.empty()) text += (text.empty() ? "" : "\n") + request.url;
  return text;
}

void ShowCopiedToast(Engine& engine) {
  GameObject& toast = engine.CreateObject("ShareToast");
  toast.AddComponent<ScreenLayer>().layer = UiLayer::Messages;
  auto& plate = toast.AddComponent<Image>();
  plate.rect = {240, 1770, 600, 100};  // below the panels and the menu's buttons
  plate.color = {0.09f, 0.11f, 0.20f, 1};
  auto& note = toast.AddComponent<Text>();
  note.rect = plate.rect;
  note.text = kCopiedText;
  note.fontSize = 48;
  toast.AddComponent<ShareToast>();
}

void ShareToast::Update() {
  secondsLeft -= gameObject->engine().deltaTime();
  if (secondsLeft <= 0) gameObject->engine().Destroy(*gameObject);
}

void ClipboardShareSheet::Share(ShareRequest request) {
  // Without a clipboard writer the share counts as not copied: no note appears, and the caller
  // hears NotShared.
  bool copied = clipboard_ && clipboard_(ClipboardText(request));
  if (copied) ShowCopiedToast(engine_);
  auto onResult = std::move(request.onResult);
  RunLater(engine_, 0, [onResult, copied] {
    if (!onResult) return;
    if (copied)
      onResult(ShareOutcome::Shared, kClipboardApp);
    else
      onResult(ShareOutcome::NotShared, "");
  });
}

}  // namespace tw::sdk
