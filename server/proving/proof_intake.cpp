/*
 * Takes in a reported score: looks at its recording, queues the run for a worker and then marks
 * the score as being checked. Admit decodes the recording and compares what it claims, but replays
 * nothing; whether the run really earned the score is left to the worker. The refusals made here
 * come before Push and SubmitScore, so a report refused by them leaves neither a job nor a mark.
 */
#include "server/proving/proof_intake.h"

#include "platform/base64.h"
#include "server/api_error.h"

namespace tw::server {

namespace {

// A full queue empties at a few hundred runs a second per worker.
constexpr int kBusyRetrySeconds = 30;

[[noreturn]] void Refuse(const replay::RecordingError& e) {
  switch (e.refusal) {
    case replay::Refusal::UnsupportedVersion:
      throw ApiError(400, "unsupported_version",
                     std::string("the recording cannot be replayed here: it was ") + e.what());
    case replay::Refusal::OverLimit:
      throw ApiError(413, "too_large", std::string("the recording is over a limit: ") + e.what());
    default:
      throw ApiError(400, "bad_recording", std::string("the recording is damaged: ") + e.what());
  }
}

}  // namespace

void ProofIntake::Admit(const ScoreReport& report, std::span<const uint8_t> file) const {
  replay::Recording run;
  try {
    run = replay::Decode(file, rules_.limits.size);
  } catch (const replay::RecordingError& e) {
    Refuse(e);
  }
  if (run.score != report.score)
    throw ApiError(400, "bad_recording",
                   "the recording's run scored " + std::to_string(run.score) + ", not the " +
                       std::to_string(report.score) + " reported");
  if (!rules_.contents.Find(run.contentHash))
    throw ApiError(400, "unknown_content",
                   "the recording's run was played on content this server does not know");
  if (run.frames.size() > rules_.limits.maxFrames)
    throw ApiError(413, "too_large",
                   "the recording's run has " + std::to_string(run.frames.size()) +
                       " frames, more than " + std::to_string(rules_.limits.maxFrames));
}

ScoreOutcome ProofIntake::Submit(const ScoreReport& report, const std::string& recording) {
  if (recording.empty())
    throw ApiError(400, "recording_required",
                   "a score is listed only with the recording of its run");
  std::optional<std::vector<uint8_t>> file = DecodeBase64(recording);
  if (!file) throw ApiError(400, "bad_request", "the recording is not base64");
  Admit(report, *file);

  // An equal score is no improvement either: with 500 listed, a report of 500 is answered here and
  // queues nothing. Admit has run by now, so a bad recording is refused even with a low score.
  if (auto best = store_.RankOf(report.board, report.player); best && report.score <= best->score)
    return {best->score, false, ScoreState::Listed};
  // Asked after the best score, so a report that needs no proof is answered even while the queue
  // is full.
  if (queue_.Waiting() >= rules_.maxWaiting)
    throw ApiError(503, "busy", "too many runs are waiting for their check; report again later")
        .RetryAfter(kBusyRetrySeconds);
  // Queued first: a score marked as being checked always has its job.
  queue_.Push(report, *file);
  ScoreReport held = report;
  held.state = ScoreState::Checking;
  return store_.SubmitScore(held);
}

}  // namespace tw::server
