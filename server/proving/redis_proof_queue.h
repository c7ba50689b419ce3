#pragma once
// The proof queue on Redis: a stream (`tw:proofs`) read by a consumer group (`provers`), so
// that proving workers on any machine share the jobs and each job goes to one of them. A job
// is acknowledged and deleted once settled; one that a worker held longer than
// `abandonedAfter` without settling (the worker died) is claimed by the next worker that asks.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "server/proving/proof_queue.h"

namespace tw::server {

class RedisProofQueue : public ProofQueue {
 public:
  static constexpr char kStream[] = "tw:proofs";
  static constexpr char kGroup[] = "provers";

  // "unix:/path/to/socket" or "host:port"; `consumer` names this worker in the group. Throws
  // StoreError when Redis cannot be reached.
  RedisProofQueue(const std::string& address, std::string consumer,
                  std::chrono::milliseconds abandonedAfter);
  ~RedisProofQueue() override;

  void Push(const ScoreReport& report, const std::vector<uint8_t>& recording) override;
  std::optional<ProofJob> Take(std::chrono::milliseconds wait) override;
  void Done(const ProofJob& job) override;
  long long Waiting() override;

 private:
  class Link;
  std::optional<ProofJob> ClaimAbandoned();
  void MakeGroup();

  std::string consumer_;
  std::chrono::milliseconds abandonedAfter_;
  // Requests push on one link; the worker's blocking read has its own.
  std::mutex pushMutex_, takeMutex_;
  std::unique_ptr<Link> pushLink_, takeLink_;
};

// A worker's name in the group: the machine's name and the process id.
std::string ConsumerName();

}  // namespace tw::server
