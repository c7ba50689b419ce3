#pragma once
// The device's secret for the games service: made once, on the first launch that signs in, and
// kept in the data folder where only its owner can read it. It is the player's only credential:
// the server knows the player by it.
#include <filesystem>
#include <string>

namespace tw::sdk {

inline constexpr char kDeviceSecretFileName[] = "games_device_secret";

// Reads DIR/games_device_secret, or makes it (64 random hex digits, mode 0600) when it is not
// there. Throws std::runtime_error naming the file when it cannot be read or made, or holds
// something else than a secret.
std::string LoadOrMakeDeviceSecret(const std::filesystem::path& dataDir);

}  // namespace tw::sdk
