#pragma once
// Base64 (RFC 4648, the standard alphabet with '=' padding): how a run's recording travels in
// the JSON of a score report.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

std::string EncodeBase64(std::span<const uint8_t> bytes);
// None when `text` is not base64 of this alphabet, padded to a multiple of four characters.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace tw
