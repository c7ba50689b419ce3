/*
 * Turns arbitrary bytes into text that can be shown on one line. PrintableText walks the input
 * once, copying printable ASCII and well-formed UTF-8 characters unchanged and writing the bytes
 * of everything else as \x and two hex digits. Malformed input is never rejected, only escaped.
 */
#include "platform/printable_text.h"

#include <cstdint>

namespace tw {

namespace {

void AppendEscaped(std::string& shown, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  shown += "\\x";
  shown += kHex[byte >> 4];
  shown += kHex[byte & 0xf];
}

// The length of the well-formed UTF-8 sequence at the start of `text` and the character it
// encodes; 0 when it is not one (a stray continuation byte, an overlong form, a surrogate).
std::size_t Utf8Sequence(std::string_view text, std::uint32_t* character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t value = 0, least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, value = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, value = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Comes before the loop, which reads up to byte length - 1; a sequence cut off by the end of the
  // text counts as malformed.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3f);
  }
  // `least` catches overlong forms the lead byte lets through: e0 80 af decodes to 0x2f, below
  // 0x800.
  if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  *character = value;
  return length;
}

// Expects a decoded multi-byte character, so ASCII controls are not tested here; the caller
// escapes those itself.
bool IsPrintableCharacter(std::uint32_t c) {
  if (c >= 0x80 && c <= 0x9f) return false;      // C1 controls
  if (c == 0x2028 || c == 0x2029) return false;  // line and paragraph separators
  if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)) return false;  // bidi
  if (c == 0x200e || c == 0x200f || c == 0x061c) return false;  // direction marks
  return true;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += static_cast<char>(byte);
      ++i;
      continue;
    }
    std::uint32_t character = 0;
    const std::size_t length = byte >= 0x80 ? Utf8Sequence(text.substr(i), &character) : 0;
    if (length > 0 && IsPrintableCharacter(character)) {
      shown.append(text.substr(i, length));
      i += length;
    } else if (length > 0) {
      // Well-formed but unprintable: 0x202e comes out as \xe2\x80\xae.
      for (std::size_t k = 0; k < length; ++k) AppendEscaped(shown, text[i + k]);
      i += length;
    } else {
      // Only one byte is consumed, so a valid character right after a broken one is still
      // recognised.
      AppendEscaped(shown, byte);
      ++i;
    }
  }
  return shown;
}

}  // namespace tw
