// Plays a game that only counts frames: every frame it writes the frame counter (and a float
// derived from it) to the preference store at argv[1], flushes, and prints the counter it just
// flushed. The kill test stops it with SIGKILL at random moments.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/engine/sqlite_prefs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_kill_child STORE_FILE\n");
    return 2;
  }
  tw::SqlitePrefStore store(argv[1],
                            {{"frames", tw::PrefType::Int}, {"halfFrames", tw::PrefType::Float}});
  for (int frame = store.GetInt("frames") + 1;; ++frame) {
    store.SetInt("frames", frame);
    store.SetFloat("halfFrames", frame * 0.5f);
    store.Flush();
    // write() rather than a buffered stream: a line is either fully out or not at all.
    std::string line = std::to_string(frame) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return 1;
  }
}
