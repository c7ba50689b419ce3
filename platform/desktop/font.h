#pragma once
// Finding and checking the UI font.
#include <string>

namespace tw::desktop {

// The file of DejaVu Sans (or fontconfig's nearest match); empty when fontconfig finds none.
std::string FindDefaultFontFile();

// Whether `path` can be read and holds a TrueType or OpenType font; `error` says what is wrong.
bool CheckFontFile(const std::string& path, std::string* error);

}  // namespace tw::desktop
