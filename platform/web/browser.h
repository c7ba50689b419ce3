#pragma once
// What the browser build asks of the page around it (platform/web/page.js).
#include <string>

namespace tw::web {

// Called after every frame: the page writes the data folder back to the browser's storage when a
// file in it changed (the store's flush at the end of the frame, the games service's list).
void AfterFrame();

// Hands the text to the browser's share sheet where there is one, else to the clipboard. False
// when the browser has neither.
bool ShareOrCopy(const std::string& text);

}  // namespace tw::web
