#pragma once
// The preference store kept in an SQLite file in the data folder.
//
// Values live in memory; reads and writes never touch the disk. Flush() writes the keys changed
// since the last flush in one transaction, so the file always holds the state at the end of some
// frame. A file that cannot be this game's store is moved aside (byte for byte) and the game
// starts on a fresh store; see the constructor.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tw {

class StoreCheckpointer;

enum class PrefType { Int, Float };

// The type the game keeps each of its keys in. Keys outside it are kept as they are.
using PrefCatalogue = std::map<std::string, PrefType>;

// How a row's key is stored: text, as the game writes it, or a blob that only another program
// can have written. A bad row is deleted by its key as stored, so that a blob 'ABCD' and a text
// 'ABCD' are told apart.
struct PrefRowKey {
  std::string bytes;
  bool isText = true;
};

struct StoreFileContent;  // what the start-up read from a file

// The store's folder or file cannot be created, read or written.
class PrefStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqlitePrefStore : public PrefStore {
 public:
  // Identifies the layout of the file (PRAGMA user_version).
  static constexpr int kSchemaVersion = 1;

  // Opens the store at `file`, creating the folder and the file when missing. A file that is not
  // a usable store gets one error line in the log and is moved aside under a timestamped name.
  // Throws PrefStoreError when the folder or the file cannot be created, read or written.
  SqlitePrefStore(std::filesystem::path file, PrefCatalogue catalogue);
  ~SqlitePrefStore() override;  // flushes
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  using PrefStore::GetFloat;
  using PrefStore::GetInt;
  using PrefStore::HasKey;
  using PrefStore::SetFloat;
  using PrefStore::SetInt;
  int GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  bool HasKey(std::string_view key) const override;
  void Flush() override;
  // Copies the log back into the file and empties it, away from the frames.
  void AtQuietMoment() override;

  const std::filesystem::path& file() const { return file_; }
  // Transactions written so far (one per frame that changed something).
  long long commits() const { return commits_; }
  // Times the log was copied back into the file, and a wait (at most `limit`) until no copy is
  // asked for or under way; true when none is. For tests and benchmarks.
  long long checkpoints() const;
  long long logsEmptied() const;  // the checkpoints that also emptied the log
  bool WaitForCheckpoints(std::chrono::milliseconds limit);
  // Changes that are not in the file yet: the last flush failed (disk full, file read-only).
  bool hasUnsavedChanges() const { return !dirty_.empty(); }
  // Why the last flush failed; empty once one succeeded.
  const std::string& lastWriteError() const { return lastWriteError_; }
  // Where a bad file found at start-up was put aside, if one was: moved when the file as a whole
  // is unusable, copied when only some keys held bad values (the file keeps the good ones).
  const std::optional<std::filesystem::path>& movedAsideTo() const { return movedAsideTo_; }
  // The keys whose rows were bad and dropped at start-up; they now read as missing. A key that
  // was not text is named in SQL's blob notation (x'41424344').
  const std::vector<std::string>& badKeys() const { return badKeys_; }

 private:
  struct Value {
    PrefType type;
    std::int32_t i = 0;
    float f = 0;
    bool dirty = false;  // changed since the last flush
  };

  void OpenValidOrMoveAside();
  // Both return true when the store starts fresh.
  bool ReadAsItIs(const std::vector<std::filesystem::path>& companionsBefore);
  bool ReadWithJournal(const std::vector<std::filesystem::path>& companionsBefore);
  void Take(const StoreFileContent& content);
  void MoveAside(const std::vector<std::filesystem::path>& companionsBefore,
                 const std::string& reason);
  void CopyAside(const std::vector<std::filesystem::path>& companionsBefore,
                 const std::vector<std::pair<PrefRowKey, std::string>>& badRows);
  void KeptAside(const std::filesystem::path& copy,
                 const std::vector<std::pair<PrefRowKey, std::string>>& badRows);
  void DeleteBadKeys();
  void OpenForWriting(bool fresh);
  void Exec(const char* sql);
  void Prepare(const char* sql, sqlite3_stmt** stmt);
  [[noreturn]] void ThrowWriteError(const std::string& what, int rc);
  void Close();
  void Set(const std::string& key, Value value);
  int WriteDirtyKeys();  // an SQLite result code
  static int OnCommitted(void* self, sqlite3* db, const char* name, int logPages);

  std::filesystem::path file_;
  PrefCatalogue catalogue_;
  // Looked up by a view of the name, without making a string. A hash of our own also keeps the
  // standard library from comparing the name with every key in turn while the map is small.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  std::vector<std::pair<const std::string, Value>*> dirty_;  // entries of values_ to write
  long long commits_ = 0;
  std::optional<std::filesystem::path> movedAsideTo_;
  std::vector<std::string> badKeys_;
  std::vector<PrefRowKey> badRowKeys_;  // the same keys as stored, to delete them by

  sqlite3* db_ = nullptr;
  std::unique_ptr<StoreCheckpointer> checkpointer_;
  int logPages_ = 0;  // in the log after the last commit
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::string lastWriteError_;
  bool flushFailing_ = false;  // the last flush failed: its error is logged once, not per frame
};

}  // namespace tw
