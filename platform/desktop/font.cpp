#include "platform/desktop/font.h"

#include <array>
#include <cstring>
#include <fstream>

namespace tw::desktop {

std::string FindDefaultFontFile() {
#ifdef __EMSCRIPTEN__
  return "/fonts/DejaVuSans.ttf";  // packed into the page (platform/web/page.cmake)
#else
  return TW_UI_FONT_FILE;  // fonts-dejavu-core's, found when the game is built
#endif
}

bool CheckFontFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the font file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::array<char, 4> tag{};
  in.read(tag.data(), tag.size());
  // The first four bytes name the format: TrueType, OpenType with CFF outlines, or a collection.
  static const char* kKnownTags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf"};
  if (in.gcount() == 4) {
    for (const char* known : kKnownTags)
      if (std::memcmp(tag.data(), known, 4) == 0) return true;
  }
  if (error) *error = "the font file " + path + " is not a TrueType or OpenType font";
  return false;
}

}  // namespace tw::desktop
