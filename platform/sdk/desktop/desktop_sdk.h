#pragma once
// The desktop halves of the stand-ins: the system clipboard and PNG encoding.
#include <string>
#include <vector>

#include "platform/screen.h"

namespace tw::sdk::desktop {

// Needs the window's video system; false (and the reason in the log) when the copy failed.
bool SetClipboardText(const std::string& text);
std::vector<unsigned char> EncodePNG(const RgbImage& image);

}  // namespace tw::sdk::desktop
