/*
 * Spawns the server binary and learns its port from a file: the server is asked for port 0, and
 * the constructor polls until a number appears. Kill ends the child and reaps it.
 */
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace tw::server::testing {

ServerProcess::ServerProcess(const std::filesystem::path& folder,
                             const std::vector<std::string>& extraArgs) {
  std::filesystem::path portFile = folder / "port";
  // A port left by an earlier server in this folder would end the wait below at once.
  std::filesystem::remove(portFile);
  std::vector<std::string> args = {TW_SERVER_BINARY, "--port", "0", "--port-file",
                                   portFile.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "server.log").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // At most 500 waits of 10 ms, about 5 s; a missing or empty file leaves port_ at 0.
  for (int i = 0; i < 500 && port_ == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(portFile) >> port_;
  }
  EXPECT_NE(port_, 0) << "the server did not start; see " << (folder / "server.log");
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Makes a second Kill, such as the destructor's, return early; kill on pid 0 would signal the
  // test's own process group.
  pid_ = 0;
}

}  // namespace tw::server::testing
