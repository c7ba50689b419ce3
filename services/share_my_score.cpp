/*
 * Builds the challenge text from the stored high score and offers it to the share sheet, with or
 * without a picture of the screen. Each button first stores the text, then starts a routine that
 * waits for the end of the frame, fills a request and hands it over. The picture is saved to the
 * cache folder and attached by path; if that fails, the text is shared without it.
 */
#include "services/share_my_score.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "menus/links.h"
#include "platform/engine/no_follow.h"

namespace tw {

TW_REFLECT(ShareMyScore) {
  TW_FIELD(SherText);
  TW_OP(SherScore);
  TW_OP(SherScoreWithoutSS);
}

std::string ChallengeText(int bestScore) {
  return "I Challenge You To Beat My High Score Of " + std::to_string(bestScore) + " In Tarnwick!";
}

namespace {

std::optional<std::string> WriteFile(const std::filesystem::path& path,
                                     const std::vector<unsigned char>& bytes) {
  if (auto error = MakeFolderNoFollow(path.parent_path())) return error;
  // Written beside the target and renamed over it, so an earlier file is replaced whole.
  std::filesystem::path partial = path;
  // The same folder keeps both names on one file system, which rename needs.
  partial += ".partial";
  int fd = OpenForWritingNoFollow(partial, O_TRUNC);
  if (fd < 0) return "cannot write " + partial.string() + ": " + OpenErrorText(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Saved now because close and remove may overwrite errno before the message is built.
  const int writeError = errno;
  close(fd);
  std::error_code ec;
  if (done < bytes.size()) {
    std::filesystem::remove(partial, ec);
    return "cannot write " + partial.string() + ": " + std::strerror(writeError);
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    // Leaves no stray partial file behind; the earlier picture at the target path is untouched.
    std::filesystem::remove(partial, ec);
    return "cannot replace " + path.string();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SaveScreenAsPNG(Screen& screen, const std::filesystem::path& path) {
  std::string error;
  std::optional<RgbImage> image = screen.Capture(screen.width(), screen.height(), &error);
  if (!image) return error;
  std::vector<unsigned char> png = screen.EncodeToPNG(*image);
  if (png.empty()) return "cannot encode the screenshot as PNG";
  return WriteFile(path, png);
}

void ShareMyScore::StartShare() { SherText = ChallengeText(prefs().GetInt(keys::kHighScore)); }

void ShareMyScore::SherScore() {
  StartShare();
  StartRoutine(TakeScreenshotAndShare());
}

void ShareMyScore::SherScoreWithoutSS() {
  StartShare();
  StartRoutine(ShareTextOnly());
}

Routine ShareMyScore::TakeScreenshotAndShare() {
  // The frame must be fully drawn before the capture reads it.
  co_await end_of_frame{};
  ShareRequest request;
  if (Screen* screen = services().screen) {
    std::filesystem::path path = screen->temporaryCachePath() / kSharedImageName;
    if (auto error = SaveScreenAsPNG(*screen, path))
      log::Error("Sharing without the screenshot: " + *error);
    else
      request.AddFile(path.string());
  }
  // The callback is a static function, so a late result touches no component that a scene load may
  // have ended.
  request.SetSubject(kShareSubject)
      .SetText(SherText)
      .SetUrl(menus::Links().gameStorePage)
      .SetCallback(&ShareMyScore::LogShareResult);
  if (ShareSheet* sheet = services().share) sheet->Share(std::move(request));
  // Counts the request to share, even when the picture failed or no share sheet exists.
  events::Send(events::kShareScoreSS);
}

Routine ShareMyScore::ShareTextOnly() {
  co_await end_of_frame{};
  ShareRequest request;
  request.SetSubject(kShareSubject)
      .SetText(SherText)
      .SetUrl(menus::Links().gameStorePage)
      .SetCallback(&ShareMyScore::LogShareResult);
  if (ShareSheet* sheet = services().share) sheet->Share(std::move(request));
  events::Send(events::kShareScore);
}

void ShareMyScore::LogShareResult(ShareOutcome outcome, const std::string& app) {
  log::Info(std::string("Share result: ") + ShareOutcomeName(outcome) + ", selected app: " + app);
}

}  // namespace tw
