#pragma once
// The games service's identifiers for this game: one leaderboard and eleven achievements, as
// the service's developer console issued them. Configuration: change them here only.

namespace tw {

struct GPGSIds {
  static constexpr const char* leaderboard_tarnwick__high_score = "CgkIq5Kx2_gTEAIQAA";
  static constexpr const char* achievement_score_50 = "CgkIq5Kx2_gTEAIQAQ";
  static constexpr const char* achievement_play_20_games = "CgkIq5Kx2_gTEAIQAg";
  static constexpr const char* achievement_score_100 = "CgkIq5Kx2_gTEAIQAw";
  static constexpr const char* achievement_collect_200_gems = "CgkIq5Kx2_gTEAIQBA";
  static constexpr const char* achievement_score_500 = "CgkIq5Kx2_gTEAIQBQ";
  static constexpr const char* achievement_play_50_games = "CgkIq5Kx2_gTEAIQBg";
  static constexpr const char* achievement_own_5_balls = "CgkIq5Kx2_gTEAIQBw";
  static constexpr const char* achievement_score_1000 = "CgkIq5Kx2_gTEAIQCA";
  static constexpr const char* achievement_play_100_games = "CgkIq5Kx2_gTEAIQCQ";
  static constexpr const char* achievement_own_all_balls = "CgkIq5Kx2_gTEAIQCg";
  static constexpr const char* achievement_score_exactly_50 = "CgkIq5Kx2_gTEAIQCw";
};

}  // namespace tw
