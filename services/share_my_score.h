#pragma once
// Score sharing: challenges friends with the best score through the share sheet, with a
// screenshot of the screen attached or as text only.
#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/screen.h"
#include "platform/share.h"

namespace tw {

inline constexpr char kShareSubject[] = "Tarnwick";
inline constexpr char kSharedImageName[] = "shared img.png";

// "I Challenge You To Beat My High Score Of 250 In Tarnwick!"
std::string ChallengeText(int bestScore);

// Writes the drawn screen as a PNG at `path`, replacing an earlier file; the reason on failure.
std::optional<std::string> SaveScreenAsPNG(Screen& screen, const std::filesystem::path& path);

class ShareMyScore : public ComponentBase<ShareMyScore> {
 public:
  std::string SherText;  // the challenge text of the last share

  void SherScore();
  void SherScoreWithoutSS();
  Routine TakeScreenshotAndShare();
  Routine ShareTextOnly();

 private:
  void StartShare();
  static void LogShareResult(ShareOutcome outcome, const std::string& app);
};

}  // namespace tw
