#pragma once
// What the window tests share: one real window for a whole suite (opening one per test would
// cost a display connection and a GL context each time), an engine on an in-memory store for
// each test, and mouse input pushed as the display would send it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/window.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"

namespace tw::desktop {

class WindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = Window::Open(WindowOptions{}, &openError_).release(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  // A fixture that adds to this calls it first and stops on HasFatalFailure().
  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "the window did not open: " << openError_;
    services_.audio = &window_->audio();
    services_.device = &window_->device();
    engine_ = std::make_unique<Engine>(prefs_, services_);
  }

  // A left-button press, release or (held) motion at window pixel (x, y).
  static void PushMouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.motion.x = int(x);
      e.motion.y = int(y);
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = int(x);
      e.button.y = int(y);
    }
    SDL_PushEvent(&e);
  }

  static inline Window* window_ = nullptr;
  static inline std::string openError_;
  MemoryPrefStore prefs_;
  Services services_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tw::desktop
