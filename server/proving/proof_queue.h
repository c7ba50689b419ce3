#pragma once
// The runs waiting for their proof: a report's score and its run's recording, put in by the
// request that brought them, taken out by a proving worker, and gone once the worker has
// settled them. A job that a worker took and never settled (the worker died) is handed out
// again; its `deliveries` counts how often it was.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/games_store.h"

namespace tw::server {

struct ProofJob {
  std::string id;  // the queue's own name for the job
  ScoreReport report;
  std::vector<uint8_t> recording;
  int deliveries = 1;  // this one included
};

class ProofQueue {
 public:
  virtual ~ProofQueue() = default;
  // Adds a job; it is kept (on disk, or in Redis) once this returns. Throws StoreError.
  virtual void Push(const ScoreReport& report, const std::vector<uint8_t>& recording) = 0;
  // The next job no worker holds, waiting up to `wait` for one; none when none came.
  virtual std::optional<ProofJob> Take(std::chrono::milliseconds wait) = 0;
  // The job is settled: it goes.
  virtual void Done(const ProofJob& job) = 0;
  // How many jobs wait or are being proved.
  virtual long long Waiting() = 0;
};

}  // namespace tw::server
