#pragma once
// The worker's side of proving: takes a job from the queue, replays its run headless and
// settles it. A proven score is listed; a refused one is logged once with its reason and
// leaves nothing behind. Either way the score stops being "checking" and the job goes.
//
// The engine a replay runs on is one per process (it has process-wide state), so a process
// has one worker; more workers are more processes (`tarnwick-server --prove-worker`).
#include <atomic>
#include <chrono>
#include <thread>

#include "server/proving/proof_queue.h"
#include "server/proving/proving_rules.h"

namespace tw::server {

class ProofWorker {
 public:
  ProofWorker(GamesStore& store, ProofQueue& queue, const ProvingRules& rules)
      : store_(store), queue_(queue), rules_(rules) {}
  ~ProofWorker() { Stop(); }
  ProofWorker(const ProofWorker&) = delete;
  ProofWorker& operator=(const ProofWorker&) = delete;

  // Proves the next job, waiting up to `wait` for one; false when none came. Throws
  // StoreError when the job cannot be settled (it is handed out again later).
  bool ProveNext(std::chrono::milliseconds wait);

  // Proves jobs on a thread of its own until Stop. A job that cannot be settled because the
  // store fails is settled again after a pause, not proved again.
  void Start();
  void Stop();

 private:
  replay::Proof Check(const ProofJob& job) const;
  void Settle(const ProofJob& job, const replay::Proof& proof);
  void Work();

  GamesStore& store_;
  ProofQueue& queue_;
  const ProvingRules& rules_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tw::server
