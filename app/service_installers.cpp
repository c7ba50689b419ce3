/*
 * Fills a session's service slots through one installer per service, and joins the script command
 * rows into one table.
 */
#include "app/service_installers.h"

namespace tw::app {

void InstallServices(ServiceContext& ctx) {
  InstallAds(ctx);
  InstallAnalytics(ctx);
  InstallGames(ctx);
  InstallPush(ctx);
  InstallReview(ctx);
  InstallScreen(ctx);
  InstallShare(ctx);
}

std::vector<script::CommandSpec> ServiceCommands() {
  std::vector<script::CommandSpec> rows;
  // Each call returns a fresh vector that lives until its loop ends, so rows can be moved out.
  for (auto commands : {AdsCommands, GamesCommands, PushCommands, ReviewCommands, ShareCommands})
    for (script::CommandSpec& row : commands()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace tw::app
