#pragma once
// tarnwick-server as a process of its own, on a free loopback port, killed (SIGKILL) when it
// goes; its standard error goes to FOLDER/server.log.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tw::server::testing {

class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& folder, const std::vector<std::string>& args);
  ~ServerProcess() { Kill(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void Kill();
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace tw::server::testing
