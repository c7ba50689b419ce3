#pragma once
// Finding and checking the UI font.
#include <string>

namespace tw::desktop {

// The file of DejaVu Sans. Its place is known when the game is built, so a start spends nothing
// on looking for fonts (a font library's search costs more than the rest of the UI's set-up).
std::string FindDefaultFontFile();

// Whether `path` can be read and holds a TrueType or OpenType font; `error` says what is wrong.
bool CheckFontFile(const std::string& path, std::string* error);

}  // namespace tw::desktop
