/*
 * Makes and checks the credentials of sign-in, along with player ids and display names. Randomness
 * comes from OpenSSL's RAND_bytes, and a failed draw throws instead of returning weaker text.
 * Random values and digests leave as lowercase hex through Hex, the form the parsing side demands
 * again, so the byte-size constants fix both what is generated and what is accepted. The functions
 * share no mutable state.
 */
#include "server/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace tw::server {

namespace {

constexpr size_t kPlayerIdBytes = 8;
constexpr size_t kTokenSecretBytes = 32;

std::string Hex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High half first: the byte 0x3c becomes '3', then 'c'.
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// Empty text passes, so callers check the length as well.
bool IsLowerHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// `bound` must not be zero, as it is the divisor; the result lies in 0 to bound - 1.
unsigned RandomBelow(unsigned bound) {
  unsigned value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
    throw std::runtime_error("the random generator failed");
  return value % bound;
}

}  // namespace

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  auto* data = reinterpret_cast<unsigned char*>(raw.data());
  if (RAND_bytes(data, static_cast<int>(bytes)) != 1)
    throw std::runtime_error("the random generator failed");
  return Hex(data, bytes);
}

std::string Sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest.data(), size);
}

bool SameHash(std::string_view a, std::string_view b) {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both sides.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

SessionToken NewSessionToken(const std::string& playerId) {
  return {playerId, RandomHex(kTokenSecretBytes)};
}

std::optional<SessionToken> ParseSessionToken(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  SessionToken token{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
  // The text was split at its first dot, so a further dot lands in the secret and fails the hex
  // check. A valid token is 16 + 1 + 64 = 81 characters.
  if (!IsPlayerId(token.playerId) || token.secret.size() != kTokenSecretBytes * 2 ||
      !IsLowerHex(token.secret))
    return std::nullopt;
  return token;
}

std::string NewPlayerId() { return RandomHex(kPlayerIdBytes); }

bool IsPlayerId(std::string_view text) {
  return text.size() == kPlayerIdBytes * 2 && IsLowerHex(text);
}

bool IsDeviceSecret(std::string_view text) {
  if (text.size() < 32 || text.size() > 128) return false;
  for (char c : text) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string GeneratedName() {
  // Six letters at most each, two digits: never longer than 16.
  static constexpr std::array<const char*, 16> kFirst = {
      "Swift",  "Lucky", "Bold",  "Quiet",  "Brave", "Rapid",  "Sunny", "Misty",
      "Clever", "Jolly", "Noble", "Silver", "Amber", "Frosty", "Wild",  "Calm"};
  static constexpr std::array<const char*, 16> kSecond = {
      "Comet", "Otter",  "Falcon", "Pebble", "Rocket", "Maple", "Tiger", "Ember",
      "Raven", "Marble", "Willow", "Badger", "Orbit",  "Lynx",  "Spark", "Heron"};
  // Adding 10 to a value from 0 to 89 gives 10 to 99, so the number has two digits and the length
  // bound holds.
  return std::string(kFirst[RandomBelow(kFirst.size())]) + kSecond[RandomBelow(kSecond.size())] +
         std::to_string(10 + RandomBelow(90));
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxNameLength) return "the name is longer than 16 characters";
  // Bytes above 0x7f are refused whether char is signed (negative, so below 0x20) or unsigned
  // (above 0x7e).
  for (char c : name)
    if (c < 0x20 || c > 0x7e) return "the name holds a character that is not printable ASCII";
  // front() and back() need a non-empty name, which the first check ensures.
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  return "";
}

}  // namespace tw::server
