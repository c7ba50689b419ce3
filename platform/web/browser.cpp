#include "platform/web/browser.h"

#include <emscripten.h>

namespace tw::web {
namespace {

// The bodies are JavaScript, which clang-format would break.
// clang-format off
EM_JS(void, PageAfterFrame, (), {
  if (Module.tarnwickAfterFrame) Module.tarnwickAfterFrame();
});

EM_JS(int, PageShareOrCopy, (const char* text), {
  const shared = UTF8ToString(text);
  if (navigator.share) {
    // The player may close the sheet; that is not an error of the game's.
    navigator.share({text: shared}).catch(() => {});
    return 1;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(shared).catch((e) => console.error("cannot copy: " + e));
    return 1;
  }
  return 0;
});
// clang-format on

}  // namespace

void AfterFrame() { PageAfterFrame(); }

bool ShareOrCopy(const std::string& text) { return PageShareOrCopy(text.c_str()) != 0; }

}  // namespace tw::web
