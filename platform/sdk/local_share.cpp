#include "platform/sdk/local_share.h"

#include "platform/sdk/main_thread.h"

namespace tw::sdk {

std::string ClipboardText(const ShareRequest& request) {
  std::string text = request.text;
  for (const std::string* extra : {&request.url, &request.filePath})
    if (!extra->empty()) text += (text.empty() ? "" : "\n") + *extra;
  return text;
}

void ClipboardShareSheet::Share(ShareRequest request) {
  bool copied = clipboard_ && clipboard_(ClipboardText(request));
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
