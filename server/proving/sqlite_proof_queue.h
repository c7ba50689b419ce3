#pragma once
// The proof queue beside the SQLite store: a table in its own file (proofs.db in the data
// folder), synced at every job put in, so a score acknowledged as being checked is checked
// after a restart too. One process: the server's own proving thread takes the jobs.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "server/proving/proof_queue.h"

struct sqlite3;

namespace tw::server {

class SqliteProofQueue : public ProofQueue {
 public:
  static constexpr char kFileName[] = "proofs.db";
  // Throws StoreError when the folder or the file cannot be used.
  explicit SqliteProofQueue(const std::filesystem::path& dataDir);
  ~SqliteProofQueue() override;
  SqliteProofQueue(const SqliteProofQueue&) = delete;
  SqliteProofQueue& operator=(const SqliteProofQueue&) = delete;

  void Push(const ScoreReport& report, const std::vector<uint8_t>& recording) override;
  std::optional<ProofJob> Take(std::chrono::milliseconds wait) override;
  void Done(const ProofJob& job) override;
  long long Waiting() override;

 private:
  std::optional<ProofJob> TakeFirstFree();

  std::mutex mutex_;
  std::condition_variable pushed_;
  sqlite3* db_ = nullptr;
  std::set<long long> held_;  // jobs taken and not yet done
};

}  // namespace tw::server
