#pragma once
// What the local games service remembers between launches, in an SQLite file of its own: the
// best score of each player on each leaderboard and the progress of each achievement.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tw::sdk {

// The database cannot be opened, read or written; the text names the file and the reason.
class GamesDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LeaderboardEntry {
  std::string player;
  long long score = 0;
};

class GamesDatabase {
 public:
  // Opens the file, creating it and its tables when missing. A file that is not this service's
  // database is left as it is and reported.
  explicit GamesDatabase(std::filesystem::path file);
  ~GamesDatabase();
  GamesDatabase(const GamesDatabase&) = delete;
  GamesDatabase& operator=(const GamesDatabase&) = delete;

  // Keeps the player's best: a lower score than the one stored changes nothing.
  void SubmitScore(const std::string& leaderboard, const std::string& player, long long score);
  // Best first; players with the same score in name order.
  std::vector<LeaderboardEntry> TopScores(const std::string& leaderboard, int limit) const;

  // Keeps the highest progress reported, in percent.
  void SetProgress(const std::string& achievement, double percent);
  // 0 for an achievement never reported.
  double Progress(const std::string& achievement) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  class Statement;
  [[noreturn]] void Fail(const std::string& what) const;
  sqlite3_stmt* Prepare(const char* sql);
  void Close();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* submitScore_ = nullptr;
  sqlite3_stmt* topScores_ = nullptr;
  sqlite3_stmt* setProgress_ = nullptr;
  sqlite3_stmt* progress_ = nullptr;
};

}  // namespace tw::sdk
