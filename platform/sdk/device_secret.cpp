/*
 * Returns the device's secret, making it first when there is none. The exclusive open decides
 * which: success means the file is new and is filled here, EEXIST means one is there already and
 * its first line is read and checked. Failures are thrown, and a new file that could not be
 * written whole is unlinked so that the next launch does not find half a secret.
 */
#include "platform/sdk/device_secret.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tw::sdk {

namespace {

constexpr size_t kSecretDigits = 64;

bool IsSecret(const std::string& text) {
  return text.size() == kSecretDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c) != 0; });
}

std::string NewSecret() {
  // std::random_device reads the system's generator (getrandom) on Linux and in the browser
  // (crypto.getRandomValues).
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string secret;
  // The low four bits pick one digit: 43 & 15 is 11, which gives 'b'. All 64 digits make 256 bits.
  for (size_t i = 0; i < kSecretDigits; ++i) secret += kDigits[device() & 15];
  return secret;
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& file) {
  throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

std::string LoadOrMakeDeviceSecret(const std::filesystem::path& dataDir) {
  const auto file = dataDir / kDeviceSecretFileName;
  // Made with O_EXCL at mode 0600: never readable by others, not even for a moment, and two
  // launches cannot both make one.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string secret = NewSecret() + "\n";
    bool written = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    // fsync stands first so that it runs even after a short write; both must succeed.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written) {
      ::unlink(file.c_str());
      Fail("cannot write the games service's device secret", file);
    }
    return secret.substr(0, kSecretDigits);
  }
  if (errno != EEXIST) Fail("cannot make the games service's device secret", file);
  std::ifstream in(file);
  std::string secret;
  if (!in || !std::getline(in, secret)) Fail("cannot read the games service's device secret", file);
  // A damaged secret is reported, not replaced, since a new one would mean a new player.
  if (!IsSecret(secret))
    throw std::runtime_error("the games service's device secret " + file.string() +
                             " is not 64 hex digits; remove it to sign in as a new player");
  return secret;
}

}  // namespace tw::sdk
