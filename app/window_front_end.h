#pragma once
// The window as the modes see it: the desktop's SDL2 window, or nothing in a build without one.
// The session opens it before the store; the play mode and the script commands drive it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"
#include "platform/sdk/app_lifecycle.h"

namespace tw::app {

// A control a finger can reach or letters an eye can read, as the window shows them now.
struct SeenWidget {
  std::string path;  // its panel and object: "SettingsPanel/VolumeSlider"
  bool control = false;
  Rect onScreen;      // window units (the browser's CSS pixels)
  float letters = 0;  // the height of its letters in window units; 0 when it has none
};

// The window as the modes see it; absent in headless runs.
class WindowFrontEnd {
 public:
  virtual ~WindowFrontEnd() = default;
  virtual AudioOut& audio() = 0;
  virtual Device& device() = 0;
  // Draws every frame from now on; `lifecycle` says when the app is in the background.
  virtual void Attach(Engine& engine, sdk::AppLifecycle& lifecycle) = 0;
  virtual bool Poll(Engine& engine) = 0;  // false once the player closed the window
  // One frame of the game, or none while the app is in the background (see FrameGate).
  virtual void Frame(Engine& engine, float dt) = 0;
  virtual void Pace(Engine& engine) = 0;  // keeps the frame rate the game asks for
  virtual std::optional<std::string> Screenshot(const std::string& file) = 0;
  // The last drawn frame, 8-bit RGB, top row first; empty before the first frame.
  virtual std::vector<unsigned char> CaptureRGB(int* width, int* height) = 0;
  virtual void DrawableSize(int* width, int* height) = 0;
  // Where a widget is drawn and pressed, in window units (the browser's CSS pixels).
  virtual Rect OnScreen(const Widget& widget) = 0;
  // Every control and every label the player meets on the screen as it is now.
  virtual std::vector<SeenWidget> WhatThePlayerMeets(const Engine& engine) = 0;
  // The window's edges that widgets keep clear of (a phone's notch and home bar), window units.
  virtual void SetSafeArea(float top, float right, float bottom, float left) = 0;
  // Makes and uploads everything drawn with again, after the drawing context was lost; false,
  // with why in `error`, when that fails.
  virtual bool RestoreGraphics(std::string* error) = 0;
};

std::unique_ptr<WindowFrontEnd> OpenWindowFrontEnd(const Options& options, std::string* error);

}  // namespace tw::app
