/*
 * Takes jobs from the queue, replays each and writes the outcome to the store. Check only computes
 * a proof and Settle only records it, which lets Work repeat a failed Settle without a second
 * replay. ProveNext does one job on the caller's thread; Start runs Work on a thread of its own,
 * which `stopping_` ends between steps.
 */
#include "server/proving/proof_worker.h"

#include "platform/printable_text.h"
#include "server/server_log.h"

namespace tw::server {

namespace {

// Also bounds how long an idle worker takes to notice Stop.
constexpr std::chrono::milliseconds kTakeWait{500};
constexpr std::chrono::seconds kPauseAfterStoreError{1};

std::string RunName(const ScoreReport& report) {
  return "the run of " + std::to_string(report.score) + " by " + report.player + " on " +
         report.board;
}

}  // namespace

bool ProofWorker::ProveNext(std::chrono::milliseconds wait) {
  std::optional<ProofJob> job = queue_.Take(wait);
  if (!job) return false;
  Settle(*job, Check(*job));
  return true;
}

replay::Proof ProofWorker::Check(const ProofJob& job) const {
  replay::Proof proof;
  // With a limit of 3, the fourth delivery is refused unreplayed, and its reason says the check
  // was begun 3 times.
  if (job.deliveries > rules_.maxDeliveries) {
    // Handed out this often and never settled: its replay takes the worker down.
    proof.refusal = replay::Refusal::OverLimit;
    proof.reason =
        "its check was begun " + std::to_string(job.deliveries - 1) + " times and never ended";
    return proof;
  }
  const auto begin = std::chrono::steady_clock::now();
  proof = replay::Prove(job.recording, rules_.contents, rules_.limits);
  if (proof.proven && proof.claimedScore != job.report.score) {
    proof.proven = false;
    proof.refusal = replay::Refusal::AnotherScore;
    proof.reason = "the recording claims " + std::to_string(proof.claimedScore);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begin);
  if (proof.proven)
    proof.reason =
        std::to_string(proof.frames) + " frames in " + std::to_string(took.count()) + " ms";
  return proof;
}

// A proof that is not proven must carry its refusal, which is dereferenced for the log. Done comes
// last: if the store throws before it, the job is still in the queue and can be settled again.
void ProofWorker::Settle(const ProofJob& job, const replay::Proof& proof) {
  const ScoreReport& report = job.report;
  if (proof.proven) {
    ScoreReport listed = report;
    listed.state = ScoreState::Listed;
    store_.SubmitScore(listed);
  }
  store_.EndCheck(report.board, report.player, report.score);
  if (proof.proven)
    LogLine("proved " + RunName(report) + ": " + proof.reason);
  else
    // The reason may quote the recording (a stored key's name): shown as outside text.
    LogLine("refused " + RunName(report) + " (" + replay::RefusalName(*proof.refusal) +
            "): " + PrintableText(proof.reason));
  queue_.Done(job);
}

void ProofWorker::Work() {
  while (!stopping_) {
    std::optional<ProofJob> job;
    try {
      job = queue_.Take(kTakeWait);
    } catch (const std::exception& e) {
      LogLine(std::string("proving paused, the queue failed: ") + e.what());
      std::this_thread::sleep_for(kPauseAfterStoreError);
    }
    // Reached without a job after a quiet wait and after a failed Take alike; the loop then looks
    // at `stopping_` again.
    if (!job) continue;
    const replay::Proof proof = Check(*job);
    // Stop also ends the retries; the job then stays in the queue unsettled.
    while (!stopping_) {
      try {
        Settle(*job, proof);
        break;
      } catch (const std::exception& e) {
        LogLine(std::string("proving paused, the store failed: ") + e.what());
        std::this_thread::sleep_for(kPauseAfterStoreError);
      }
    }
  }
}

void ProofWorker::Start() {
  // Cleared before the thread exists, so a worker can be started again after Stop. Starting it
  // while its thread still runs would end the process, since a joinable std::thread may not be
  // assigned over.
  stopping_ = false;
  thread_ = std::thread([this] { Work(); });
}

void ProofWorker::Stop() {
  stopping_ = true;
  // Waits for a replay under way to finish. A second call finds nothing to join, so the destructor
  // may follow an explicit Stop.
  if (thread_.joinable()) thread_.join();
}

}  // namespace tw::server
