#pragma once
// Runs the game's binary as a player or a QA script would, and collects what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tw::testing {

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not exit normally (a signal)
  std::string output;  // standard output and error together
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tw::testing
