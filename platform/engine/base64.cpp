/*
 * Turns bytes into padded Base64 text and back, three bytes to four characters, through a 24-bit
 * group that holds the first byte highest. Decoding gives nullopt for a length that is not a
 * multiple of four or a character outside the alphabet. Empty input gives an empty result both
 * ways.
 */
#include "platform/base64.h"

#include <array>

namespace tw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits; -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> DecodingTable() {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (left > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (left > 2) group |= bytes[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  static constexpr std::array<int8_t, 256> kTable = DecodingTable();
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    const int padding =
        last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t group = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int8_t bits = kTable[static_cast<uint8_t>(text[i + k])];
      // A '=' that was not counted as padding is outside the alphabet too, so "x=xx" or an early
      // "xx==" ends here.
      if (bits < 0) return std::nullopt;
      // The shifts run 18, 12, 6, 0. "TQ==" gives 19 and 16, so the group is 0x4D0000 and only the
      // byte 0x4D comes out.
      group |= static_cast<uint32_t>(bits) << (18 - 6 * k);
    }
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
  }
  return bytes;
}

}  // namespace tw
