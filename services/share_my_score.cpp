#include "services/share_my_score.h"

#include <fstream>

#include "menus/links.h"
#include "run/pref_keys.h"
#include "services/analytics_events.h"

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
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot create the folder " + path.parent_path().string() + ": " + ec.message();
  // Written beside the target and renamed over it, so an earlier file is replaced whole.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return "cannot write " + partial.string();
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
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
  co_await end_of_frame{};
  ShareRequest request;
  if (Screen* screen = services().screen) {
    std::filesystem::path path = screen->temporaryCachePath() / kSharedImageName;
    if (auto error = SaveScreenAsPNG(*screen, path))
      log::Error("Sharing without the screenshot: " + *error);
    else
      request.AddFile(path.string());
  }
  request.SetSubject(kShareSubject)
      .SetText(SherText)
      .SetUrl(menus::Links().gameStorePage)
      .SetCallback(&ShareMyScore::LogShareResult);
  if (ShareSheet* sheet = services().share) sheet->Share(std::move(request));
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
