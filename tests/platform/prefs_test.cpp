#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <regex>

#include "platform/engine/sqlite_prefs.h"
#include "tests/app/command_support.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::CapturedLog;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::TempDir;

const PrefCatalogue kCatalogue = {{"diamonds", PrefType::Int}, {"volume", PrefType::Float}};

constexpr char kStoreSchema[] =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version=1;";

// Another connection to the same file, as a second program would have.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
  ~RawDb() { sqlite3_close(db_); }
  void Run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  // The first column of the first row, as text; "" when there is no row.
  std::string Value(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return result;
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

void MakeDatabase(const fs::path& file, const std::string& sql) { RawDb(file).Run(sql); }

std::string Table(const std::string& rows) {
  return std::string(kStoreSchema) + "INSERT INTO prefs VALUES " + rows + ";";
}

class PrefStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SqlitePrefStore> Open() {
    return std::make_unique<SqlitePrefStore>(file, kCatalogue);
  }

  // The file and its write-ahead log as they are on disk now.
  std::string FileBytes() const {
    fs::path log = file.string() + "-wal";
    return ReadBytes(file) + "|" + (fs::exists(log) ? ReadBytes(log) : "");
  }

  // A key's value as the next start would read it if the game were killed now: read from a copy
  // of the file and its log, since the open store keeps the file itself locked.
  std::string StoredNow(const std::string& key) const {
    const fs::path copy = dir / "snapshot.db";
    fs::remove(copy);
    fs::remove(copy.string() + "-wal");
    fs::copy_file(file, copy);
    if (fs::exists(file.string() + "-wal"))
      fs::copy_file(file.string() + "-wal", copy.string() + "-wal");
    return RawDb(copy).Value("SELECT value FROM prefs WHERE key = '" + key + "'");
  }

  // Opens the store on the bad file now at `file` and checks what the player would see: one
  // error line, the file kept byte for byte under a new name, a fresh store that works.
  void ExpectMovedAsideAndFreshStore(const std::string& reason) {
    std::string original = ReadBytes(file);
    auto store = Open();

    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr(file.string()));
    EXPECT_THAT(log.Errors()[0], HasSubstr(reason));
    ASSERT_TRUE(store->movedAsideTo());
    fs::path moved = *store->movedAsideTo();
    EXPECT_THAT(log.Errors()[0], HasSubstr(moved.string()));
    EXPECT_TRUE(
        std::regex_match(moved.filename().string(), std::regex(R"(prefs\.db\.bad-\d{8}-\d{6})")))
        << moved;
    EXPECT_EQ(ReadBytes(moved), original);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(moved.string() + suffix)) << suffix;

    EXPECT_FALSE(store->HasKey("diamonds"));
    store->SetInt("diamonds", 12);
    store.reset();
    log.lines.clear();
    store = Open();
    EXPECT_EQ(store->GetInt("diamonds"), 12);
    EXPECT_TRUE(log.Errors().empty());
  }

  TempDir dir;
  fs::path file = dir / "prefs.db";
  CapturedLog log;
};

TEST_F(PrefStoreTest, ValuesRoundTripBitExactlyAcrossReopen) {
  const std::vector<int> ints = {
      0, 1, -1, 250, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  {
    auto store = Open();
    for (size_t n = 0; n < ints.size(); ++n) {
      store->SetInt("int" + std::to_string(n), ints[n]);
      EXPECT_EQ(store->GetInt("int" + std::to_string(n)), ints[n]);
    }
    for (size_t n = 0; n < floats.size(); ++n)
      store->SetFloat("float" + std::to_string(n), floats[n]);
    store->SetInt("diamonds", 120);
    store->SetFloat("volume", 0.7f);
    // No Flush: closing the store writes what is left.
  }
  auto store = Open();
  for (size_t n = 0; n < ints.size(); ++n)
    EXPECT_EQ(store->GetInt("int" + std::to_string(n)), ints[n]) << n;
  for (size_t n = 0; n < floats.size(); ++n)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("float" + std::to_string(n))),
              std::bit_cast<std::uint32_t>(floats[n]))
        << floats[n];
  EXPECT_EQ(store->GetInt("diamonds"), 120);
  EXPECT_EQ(store->GetFloat("volume"), 0.7f);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PrefStoreTest, MissingKeysReadZeroUntilWritten) {
  auto store = Open();
  EXPECT_EQ(store->GetInt("diamonds"), 0);
  EXPECT_EQ(store->GetFloat("volume"), 0.0f);
  EXPECT_FALSE(store->HasKey("diamonds"));

  store->SetInt("diamonds", 0);
  EXPECT_TRUE(store->HasKey("diamonds"));
  store->SetInt("diamonds", 5);
  EXPECT_EQ(store->GetInt("diamonds"), 5);
  // A key read as the other type reads as missing.
  EXPECT_EQ(store->GetFloat("diamonds"), 0.0f);

  store.reset();
  store = Open();
  EXPECT_TRUE(store->HasKey("diamonds"));
  EXPECT_FALSE(store->HasKey("volume"));
}

TEST_F(PrefStoreTest, RefusesWritesThatTheNextStartCouldNotRead) {
  auto store = Open();
  store->SetInt("diamonds", 7);
  store->SetFloat("diamonds", 2.5f);  // a known int key
  store->SetFloat("speed", std::nanf(""));
  EXPECT_EQ(store->GetInt("diamonds"), 7);
  EXPECT_FALSE(store->HasKey("speed"));
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("'diamonds'"));
  EXPECT_THAT(log.Errors()[1], HasSubstr("NaN"));

  store.reset();
  log.lines.clear();
  store = Open();
  EXPECT_EQ(store->GetInt("diamonds"), 7);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PrefStoreTest, FlushCommitsOnlyWhenSomethingChanged) {
  auto store = Open();
  const std::string start = FileBytes();

  store->Flush();
  EXPECT_EQ(FileBytes(), start) << "a flush with nothing changed wrote to the file";
  EXPECT_EQ(store->commits(), 0);

  store->SetInt("diamonds", 3);
  EXPECT_EQ(StoredNow("diamonds"), "");
  store->Flush();
  const std::string afterWrite = FileBytes();
  EXPECT_NE(afterWrite, start);
  EXPECT_EQ(StoredNow("diamonds"), "3");
  EXPECT_EQ(store->commits(), 1);

  store->Flush();
  EXPECT_EQ(FileBytes(), afterWrite);
  EXPECT_EQ(store->commits(), 1);
}

fs::path LogFile(const fs::path& store) { return store.string() + "-wal"; }
uintmax_t SizeOf(const fs::path& file) { return fs::exists(file) ? fs::file_size(file) : 0; }

// The log is copied back into the file away from the frames, once it is long, and starts again:
// it stays under a few hundred KiB however many frames commit, and every commit is in the files
// at once. Before, SQLite copied it in the commit that crossed 1000 pages (4 MiB).
TEST_F(PrefStoreTest, TheLogIsCopiedBackOffTheFrameAndStaysShort) {
  auto store = Open();
  uintmax_t longest = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    store->SetInt("diamonds", frame);
    store->Flush();
    ASSERT_TRUE(store->WaitForCheckpoints(std::chrono::seconds(5)));
    longest = std::max(longest, SizeOf(LogFile(file)));
    if (frame % 97 == 0) {
      EXPECT_EQ(StoredNow("diamonds"), std::to_string(frame));
    }
  }
  EXPECT_GE(store->checkpoints(), 600 / 70);
  EXPECT_LT(longest, 300u * 1024) << "the log grows";
}

// At a quiet moment the whole log goes into the file and the log file is emptied.
TEST_F(PrefStoreTest, AQuietMomentEmptiesTheLog) {
  auto store = Open();
  for (int frame = 1; frame <= 20; ++frame) {
    store->SetInt("diamonds", frame);
    store->Flush();
  }
  ASSERT_GT(SizeOf(LogFile(file)), 0u);
  store->AtQuietMoment();
  ASSERT_TRUE(store->WaitForCheckpoints(std::chrono::seconds(5)));
  EXPECT_EQ(SizeOf(LogFile(file)), 0u);
  EXPECT_EQ(StoredNow("diamonds"), "20");

  store->SetInt("diamonds", 21);
  store->Flush();
  EXPECT_EQ(StoredNow("diamonds"), "21") << "the emptied log takes the next commit";
  store.reset();
  EXPECT_EQ(Open()->GetInt("diamonds"), 21);
}

// While the game runs the file is its own: another program can neither change it behind the
// store's back nor read a state the game is halfway through. Once the game is gone, it can.
TEST_F(PrefStoreTest, AnotherProgramCannotUseTheFileWhileTheStoreIsOpen) {
  auto store = Open();
  store->SetInt("diamonds", 3);
  store->Flush();
  ASSERT_TRUE(store->WaitForCheckpoints(std::chrono::seconds(5)));
  EXPECT_EQ(testing::RunCommand(std::string(TW_PREFS_OTHER_PROGRAM) + " " + file.string()).output,
            "write busy, read busy\n");
  store->SetFloat("volume", 0.25f);
  store->Flush();
  store.reset();
  RawDb other(file);
  EXPECT_EQ(other.Value("SELECT value FROM prefs WHERE key = 'diamonds'"), "3");
  EXPECT_EQ(other.Value("SELECT value FROM prefs WHERE key = 'volume'"), "0.25");
}

// A key written several times between flushes is written once, with its last value, and is
// written again after a later change.
TEST_F(PrefStoreTest, KeyWrittenTwiceInAFrameKeepsItsLastValue) {
  auto store = Open();
  store->SetInt("diamonds", 3);
  store->SetInt("diamonds", 4);
  store->Flush();
  EXPECT_EQ(StoredNow("diamonds"), "4");
  store->SetInt("diamonds", 5);
  store->Flush();
  EXPECT_EQ(StoredNow("diamonds"), "5");
}

// A frame's save of several keys that finds the file busy (the checkpointer emptying the log
// longer than the commit waits) is undone whole: the next frame's save starts afresh and writes
// them all, and the saves after it go in too. Here a third connection in the game's process
// holds the write lock for the first save.
TEST_F(PrefStoreTest, ASaveOfSeveralKeysThatFindsTheFileBusyIsWrittenByTheNextOne) {
  auto store = Open();
  store->SetInt("diamonds", 1);
  store->Flush();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &holder, SQLITE_OPEN_READWRITE, "unix-excl"), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(holder, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store->SetInt("diamonds", 2);
  store->SetFloat("volume", 0.5f);
  store->Flush();
  ASSERT_TRUE(store->hasUnsavedChanges()) << "the save went through the held lock";
  EXPECT_EQ(log.Errors().size(), 1u);

  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  store->Flush();
  EXPECT_FALSE(store->hasUnsavedChanges()) << store->lastWriteError();
  store->SetInt("diamonds", 3);
  store->Flush();
  EXPECT_EQ(StoredNow("diamonds"), "3");
  EXPECT_EQ(StoredNow("volume"), "0.5");
}

// `insert` run with n(i) counting from 1 to 2000: enough rows that a write spills.
std::string Rows(const std::string& insert) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) " +
         insert + ";";
}

// Leaves a hot journal beside `db`, as a program killed in the middle of a large write in
// rollback-journal mode does: `writes` run in a transaction that is never ended.
void LeaveHotJournal(const fs::path& db, const std::string& writes) {
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // A cache of one page spills the changed pages into the file before the commit.
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_exec(handle, ("PRAGMA cache_size=1; BEGIN; " + writes).c_str(), nullptr, nullptr,
                 nullptr);
    _exit(0);  // killed: no commit, no rollback
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(fs::exists(db.string() + "-journal")) << "the cut-short write left no journal";
}

// A game killed in the middle of a write in rollback-journal mode leaves a hot journal beside the
// file. The next start rolls it back and opens the last whole state: before, the read-only look
// at the file was refused ("attempt to write a readonly database") at every start.
TEST_F(PrefStoreTest, AWriteCutShortInRollbackModeIsRolledBackAtTheNextStart) {
  MakeDatabase(file, std::string(kStoreSchema) + "INSERT INTO prefs VALUES('diamonds', 0, 40);");
  ASSERT_NO_FATAL_FAILURE(
      LeaveHotJournal(file, "UPDATE prefs SET value = 99 WHERE key = 'diamonds'; " +
                                Rows("INSERT INTO prefs SELECT 'filler' || i, 0, i FROM n")));

  testing::CapturedLog log;
  auto store = Open();
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_FALSE(store->movedAsideTo());
  EXPECT_EQ(store->GetInt("diamonds"), 40);
  EXPECT_FALSE(store->HasKey("filler1"));
}

// Another database's hot journal beside the store: rolling it back would write that database's
// pages into the store. The store and the journal are kept as they were, and the store opens
// without the journal; before, the rollback destroyed the store and the copy held the other
// database.
TEST_F(PrefStoreTest, AnotherDatabasesJournalDoesNotDestroyTheStore) {
  MakeDatabase(file, Table("('money', 0, 4321), ('highscore', 0, 35)"));
  const fs::path other = dir / "other.db";
  MakeDatabase(other, "CREATE TABLE other(text TEXT); INSERT INTO other VALUES('first');");
  ASSERT_NO_FATAL_FAILURE(
      LeaveHotJournal(other, Rows("INSERT INTO other SELECT 'row' || i FROM n")));
  fs::copy_file(other.string() + "-journal", file.string() + "-journal");
  const std::string storeBytes = ReadBytes(file);
  const std::string journalBytes = ReadBytes(file.string() + "-journal");

  auto store = Open();

  EXPECT_EQ(store->GetInt("money"), 4321);
  EXPECT_EQ(store->GetInt("highscore"), 35);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("a journal that is not its own"));
  ASSERT_TRUE(store->movedAsideTo());
  const fs::path kept = *store->movedAsideTo();
  EXPECT_THAT(log.Errors()[0], HasSubstr(kept.string()));
  EXPECT_EQ(ReadBytes(kept), storeBytes);
  EXPECT_EQ(ReadBytes(kept.string() + "-journal"), journalBytes);

  store->SetInt("money", 4322);
  store.reset();
  log.lines.clear();
  store = Open();
  EXPECT_EQ(store->GetInt("money"), 4322);
  EXPECT_EQ(store->GetInt("highscore"), 35);
  EXPECT_TRUE(log.Errors().empty());
}

// A file that is no store, with a journal: both are kept, as they were, under one name.
TEST_F(PrefStoreTest, AnUnusableFileWithAJournalIsKeptWithItsJournal) {
  MakeDatabase(file, "CREATE TABLE other(text TEXT); INSERT INTO other VALUES('first');");
  ASSERT_NO_FATAL_FAILURE(
      LeaveHotJournal(file, Rows("INSERT INTO other SELECT 'row' || i FROM n")));
  const std::string fileBytes = ReadBytes(file);
  const std::string journalBytes = ReadBytes(file.string() + "-journal");

  auto store = Open();

  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("unusable"));
  const fs::path kept = *store->movedAsideTo();
  EXPECT_EQ(ReadBytes(kept), fileBytes);
  EXPECT_EQ(ReadBytes(kept.string() + "-journal"), journalBytes);
  EXPECT_FALSE(store->HasKey("money"));
  store->SetInt("money", 1);
  store.reset();
  EXPECT_EQ(Open()->GetInt("money"), 1);
}

TEST_F(PrefStoreTest, KeepsWellTypedKeysTheGameDoesNotKnow) {
  MakeDatabase(file, std::string(kStoreSchema) +
                         "INSERT INTO prefs VALUES('diamonds', 0, 40), ('oldHighScore', 0, 812),"
                         "('oldZoom', 1, 1.5);");
  {
    auto store = Open();
    EXPECT_EQ(store->GetInt("diamonds"), 40);
    EXPECT_EQ(store->GetInt("oldHighScore"), 812);
    EXPECT_EQ(store->GetFloat("oldZoom"), 1.5f);
    store->SetInt("diamonds", 41);
  }
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(Open()->movedAsideTo());
  EXPECT_EQ(RawDb(file).Value("SELECT count(*) FROM prefs"), "3");
}

TEST_F(PrefStoreTest, EmptyFileIsAFreshStore) {
  testing::WriteBytes(file, "");
  auto store = Open();
  EXPECT_FALSE(store->movedAsideTo());
  EXPECT_TRUE(log.Errors().empty());
  store->SetInt("diamonds", 1);
  store.reset();
  EXPECT_EQ(Open()->GetInt("diamonds"), 1);
}

// A new store gets small pages, which make a frame's commit cheap; one made earlier keeps the
// size it was made with, and its keys. A key longer than a small page holds still round-trips.
TEST_F(PrefStoreTest, ANewStoreHasSmallPagesAndAnEarlierOneKeepsItsOwn) {
  const std::string longKey(700, 'k');
  {
    auto store = Open();
    store->SetInt(longKey, 7);
    for (int n = 0; n < 80; ++n) store->SetInt("shopItem" + std::to_string(n), n);
  }
  EXPECT_EQ(RawDb(file).Value("PRAGMA page_size"), "512");
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt(longKey), 7);
  EXPECT_EQ(reopened->GetInt("shopItem79"), 79);
  reopened.reset();

  fs::remove(file);
  MakeDatabase(file, "PRAGMA page_size=4096;" + Table("('diamonds', 0, 40)"));
  {
    auto store = Open();
    EXPECT_EQ(store->GetInt("diamonds"), 40);
    store->SetInt("diamonds", 41);
  }
  EXPECT_EQ(RawDb(file).Value("PRAGMA page_size"), "4096");
  EXPECT_EQ(Open()->GetInt("diamonds"), 41);
  EXPECT_TRUE(log.Errors().empty());
}

// ---- files that cannot be this game's store ----

struct BadFile {
  const char* name;
  std::string bytes;  // the file as it is, or
  std::string sql;    // the statements that make it
  const char* reason;
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

const BadFile kBadFiles[] = {
    {"TextFile", "diamonds=1000000\nvolume=1\n" + std::string(600, '#'), "",
     "not an SQLite database"},
    {"UnknownVersion", "",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
     "value NOT NULL) WITHOUT ROWID; PRAGMA user_version=7;",
     "schema version 7"},
    {"OtherTable", "", std::string(kStoreSchema) + "CREATE TABLE cheats(code TEXT);",
     "unknown table 'cheats'"},
    {"OtherColumns", "",
     "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value NOT NULL, "
     "note TEXT) WITHOUT ROWID; PRAGMA user_version=1;",
     "unknown layout"},
    {"NoTable", "", "CREATE TABLE settings(x); DROP TABLE settings; PRAGMA user_version=1;",
     "no prefs table"},
};

class BadStoreFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadStoreFileTest, IsMovedAsideUntouchedAndTheGameStartsFresh) {
  const BadFile& bad = GetParam();
  if (!bad.sql.empty())
    MakeDatabase(file, bad.sql);
  else
    testing::WriteBytes(file, bad.bytes);
  ExpectMovedAsideAndFreshStore(bad.reason);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadStoreFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return info.param.name; });

// One key's row that the game cannot read, among good ones.
struct BadValue {
  const char* name;
  const char* key;
  const char* row;
  const char* reason;
};

void PrintTo(const BadValue& bad, std::ostream* out) { *out << bad.name; }

const BadValue kBadValues[] = {
    {"IntPastTheTop", "diamonds", "('diamonds', 0, 4294967296)",
     "'diamonds' holds 4294967296, outside the 32-bit range"},
    {"IntPastTheBottom", "coins", "('coins', 0, -2147483649)", "outside the 32-bit range"},
    {"KnownKeyAsOtherType", "diamonds", "('diamonds', 1, 2.5)",
     "'diamonds' is stored as float but the game keeps it as int"},
    {"IntHoldingText", "diamonds", "('diamonds', 0, 'lots')", "'diamonds' is an int"},
    {"FloatHoldingBlob", "volume", "('volume', 1, x'00ff')", "'volume' is a float"},
    {"FloatHoldingInteger", "volume", "('volume', 1, 1)", "'volume' is a float"},
    {"FloatOutOfRange", "zoom", "('zoom', 1, 1e300)", "not a 32-bit float"},
    {"UnknownTypeCode", "coins", "('coins', 5, 1)", "'coins' has an unknown type code"},
    {"KeyNotText", "x'41424344'", "(x'41424344', 0, 5)", "key x'41424344' is not text"},
};

class BadStoreValueTest : public PrefStoreTest, public ::testing::WithParamInterface<BadValue> {};

// The good keys stay; the file as it was is kept as a copy, byte for byte; the bad key reads as
// missing and the file no longer holds it.
TEST_P(BadStoreValueTest, OnlyTheBadKeyIsDroppedAndTheFileIsKeptAsACopy) {
  const BadValue& bad = GetParam();
  MakeDatabase(file, Table(std::string(bad.row) + ", ('best', 0, 1234), ('speed', 1, 0.5)"));
  const std::string original = ReadBytes(file);
  auto store = Open();

  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr(file.string()));
  EXPECT_THAT(log.Errors()[0], HasSubstr(bad.reason));
  ASSERT_TRUE(store->movedAsideTo());
  EXPECT_THAT(log.Errors()[0], HasSubstr(store->movedAsideTo()->string()));
  EXPECT_EQ(ReadBytes(*store->movedAsideTo()), original);
  EXPECT_EQ(store->badKeys(), std::vector<std::string>{bad.key});
  EXPECT_EQ(store->GetInt("best"), 1234);
  EXPECT_EQ(store->GetFloat("speed"), 0.5f);
  EXPECT_FALSE(store->HasKey(bad.key));

  store.reset();
  log.lines.clear();
  store = Open();
  EXPECT_TRUE(log.Errors().empty()) << "the file itself is good again";
  EXPECT_EQ(store->GetInt("best"), 1234);
  EXPECT_FALSE(store->HasKey(bad.key));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadStoreValueTest, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return info.param.name; });

// Every bad row goes, not only the first; a blob key is deleted as the blob it is, and a text key
// with the same bytes stays.
TEST_F(PrefStoreTest, SeveralBadRowsAreAllDroppedAndTheGoodOnesStay) {
  MakeDatabase(file, Table("('diamonds', 1, 2.5), (x'41424344', 0, 5), ('ABCD', 0, 7), "
                           "('coins', 0, 4294967296), ('best', 0, 1234)"));
  const std::string original = ReadBytes(file);
  auto store = Open();

  ASSERT_EQ(log.Errors().size(), 1u);
  for (const char* reason :
       {"'diamonds' is stored as float", "key x'41424344' is not text", "'coins' holds 4294967296"})
    EXPECT_THAT(log.Errors()[0], HasSubstr(reason));
  EXPECT_THAT(store->badKeys(),
              ::testing::UnorderedElementsAre("diamonds", "x'41424344'", "coins"));
  EXPECT_EQ(ReadBytes(*store->movedAsideTo()), original);
  EXPECT_EQ(store->GetInt("ABCD"), 7);
  EXPECT_EQ(store->GetInt("best"), 1234);

  store.reset();
  log.lines.clear();
  store = Open();
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  store.reset();
  EXPECT_EQ(RawDb(file).Value("SELECT group_concat(key, ' ') FROM (SELECT key FROM prefs ORDER "
                              "BY key)"),
            "ABCD best");
}

TEST_F(PrefStoreTest, DamagedDatabaseIsMovedAside) {
  std::string rows;
  for (int n = 0; n < 50; ++n) rows += (n ? "," : "") + ("('item" + std::to_string(n) + "', 0, 1)");
  MakeDatabase(file, Table(rows));
  // Scribble over the table's page, the second of the file; the header stays valid.
  std::string bytes = ReadBytes(file);
  const size_t pageSize = 4096;
  ASSERT_GE(bytes.size(), 2 * pageSize);
  for (size_t at = pageSize; at < 2 * pageSize; ++at) bytes[at] = static_cast<char>(at * 37);
  testing::WriteBytes(file, bytes);

  ExpectMovedAsideAndFreshStore("damaged");
}

// A session that was killed leaves part of its file in the -wal companion; a bad file in that
// state moves aside with its companion, and what the companion holds is judged too.
TEST_F(PrefStoreTest, BadFileMovesAsideWithItsWriteAheadLog) {
  fs::path source = dir / "source.db";
  RawDb writer(source);
  writer.Run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  writer.Run(kStoreSchema);
  writer.Run("PRAGMA wal_checkpoint(TRUNCATE);");
  writer.Run("INSERT INTO prefs VALUES('diamonds', 1, 0.5);");  // only in the -wal file
  // Copying while the writer is open is what a killed process leaves behind.
  fs::copy_file(source, file);
  fs::copy_file(source.string() + "-wal", file.string() + "-wal");
  std::string mainBytes = ReadBytes(file), walBytes = ReadBytes(file.string() + "-wal");

  auto store = Open();

  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("'diamonds' is stored as float"));
  fs::path moved = *store->movedAsideTo();
  EXPECT_EQ(ReadBytes(moved), mainBytes);
  EXPECT_EQ(ReadBytes(moved.string() + "-wal"), walBytes);
  EXPECT_FALSE(fs::exists(moved.string() + "-shm")) << "the index made while reading moved too";
  EXPECT_FALSE(store->HasKey("diamonds"));
}

TEST_F(PrefStoreTest, SecondBadFileDoesNotReplaceTheFirst) {
  testing::WriteBytes(file, std::string(1024, 'a'));
  fs::path first = *Open()->movedAsideTo();
  testing::WriteBytes(file, std::string(1024, 'b'));
  fs::path second = *Open()->movedAsideTo();

  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), std::string(1024, 'a'));
  EXPECT_EQ(ReadBytes(second), std::string(1024, 'b'));
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(PrefStoreTest, UnwritablePlacesThrowNamingThePath) {
  testing::WriteBytes(dir / "plain-file", "x");
  fs::path underAFile = dir / "plain-file" / "tarnwick" / "prefs.db";
  fs::path aFolder = dir / "folder";
  fs::create_directory(aFolder);

  for (const fs::path& path : {underAFile, aFolder}) {
    try {
      SqlitePrefStore store(path, kCatalogue);
      ADD_FAILURE() << "opened " << path;
    } catch (const PrefStoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr(path.string()));
    }
  }
}

// Something other than a file where SQLite keeps the store's log or index would take every
// change of the session nowhere (a FIFO) or fail only at exit: refused at start, naming it, with
// the store's file left as it was.
TEST_F(PrefStoreTest, ACompanionThatIsNotAFileIsRefusedAtStart) {
  {
    SqlitePrefStore store(file, kCatalogue);
    store.SetInt("money", 7);
  }
  const std::string before = ReadBytes(file);
  const struct {
    const char* what;
    const char* suffix;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a FIFO as the log", "-wal",
       [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a folder as the log", "-wal", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link as the index", "-shm", [](const fs::path& p) { fs::create_symlink("/nowhere", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path companion = file.string() + c.suffix;
    c.make(companion);
    try {
      SqlitePrefStore store(file, kCatalogue);
      ADD_FAILURE() << "opened the store";
    } catch (const PrefStoreError& error) {
      EXPECT_THAT(error.what(),
                  HasSubstr("has a " + std::string(c.suffix) +
                            " file that is not a regular file: " + companion.string()));
    }
    EXPECT_EQ(ReadBytes(file), before);
    fs::remove(companion);
  }
}

}  // namespace
}  // namespace tw
