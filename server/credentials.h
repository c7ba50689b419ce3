#pragma once
// The secrets of the sign-in: random tokens, their hashes (the store keeps nothing else of
// them) and the generated display names.
#include <optional>
#include <string>
#include <string_view>

namespace tw::server {

// `bytes` random bytes from the system's cryptographic generator, as lowercase hex.
std::string RandomHex(size_t bytes);
// SHA-256 of the text, lowercase hex.
std::string Sha256Hex(std::string_view text);
// Compares two hashes in time that does not depend on where they differ.
bool SameHash(std::string_view a, std::string_view b);

// A session token names its player, so a request finds the player without a lookup table:
// "PLAYERID.SECRET".
struct SessionToken {
  std::string playerId;
  std::string secret;
  std::string Text() const { return playerId + "." + secret; }
};
SessionToken NewSessionToken(const std::string& playerId);
std::optional<SessionToken> ParseSessionToken(std::string_view text);

std::string NewPlayerId();
bool IsPlayerId(std::string_view text);
// A device secret as the game makes it: 32 to 128 characters of letters, digits, '-' and '_'.
bool IsDeviceSecret(std::string_view text);

constexpr size_t kMaxNameLength = 16;
// Two words and a number, such as "SwiftComet42", at most 16 characters.
std::string GeneratedName();
// What makes a name unusable, or empty when it is fine: 1 to 16 printable ASCII characters,
// not starting or ending with a space.
std::string NameProblem(std::string_view name);

}  // namespace tw::server
