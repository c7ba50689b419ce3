// Another program that opens the store's file while the game has it: tries to change it and to
// read it, and prints what SQLite said to each ("busy" when refused).
#include <sqlite3.h>

#include <cstdio>

namespace {
const char* Outcome(int rc) {
  return rc == SQLITE_BUSY ? "busy" : rc == SQLITE_OK ? "ok" : "error";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_other_program STORE_FILE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  const int write = sqlite3_exec(db, "UPDATE prefs SET value = 99 WHERE key = 'diamonds'", nullptr,
                                 nullptr, nullptr);
  const int read = sqlite3_exec(db, "SELECT * FROM prefs", nullptr, nullptr, nullptr);
  std::printf("write %s, read %s\n", Outcome(write), Outcome(read));
  sqlite3_close(db);
  return 0;
}
