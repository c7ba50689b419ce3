#pragma once
// The characters the UI's font is rasterised with: whatever the game writes must be among them
// (a test walks both scenes' texts). The browser build also packs only these glyphs of the font
// into the page (platform/web/page.cmake reads the pairs below from this file), which keeps
// the download small.
namespace tw::desktop {

// Pairs of the first and last code point of a range, ending in 0: ImGui's glyph-range form.
inline constexpr unsigned short kUiGlyphRanges[] = {
    0x0020, 0x00FF,  // Latin text
    0x2010, 0x2027,  // dashes, quotation marks, bullets, the ellipsis
    0x2190, 0x2193,  // arrows
    0x25C6, 0x25C6,  // the diamond
    0x2713, 0x2717,  // check marks and crosses
    0,
};

inline bool IsUiGlyph(char32_t codePoint) {
  for (int i = 0; kUiGlyphRanges[i] != 0; i += 2)
    if (codePoint >= kUiGlyphRanges[i] && codePoint <= kUiGlyphRanges[i + 1]) return true;
  return false;
}

}  // namespace tw::desktop
