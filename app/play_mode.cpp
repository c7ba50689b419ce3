// `tarnwick` without a subcommand: the game in its window.
#include "app/game_app.h"

#include <iostream>

namespace tw::app {

#ifndef TW_HAVE_WINDOW
int RunPlay(const Options&) {
  std::cerr << "error: this build has no window (configure with TW_BUILD_WINDOW=ON)\n";
  return 2;
}
#endif

}  // namespace tw::app
