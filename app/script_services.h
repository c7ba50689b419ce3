#pragma once
// The platform as a scenario script sees it: every call reaches the script's output.
#include <ostream>
#include <string>

#include "app/script_parser.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine/reflect.h"
#include "platform/log.h"
#include "platform/printable_text.h"

namespace tw::script {

class ScriptOutput {
 public:
  explicit ScriptOutput(std::ostream& out) : out_(out) {}
  // Each line is flushed at once: a run that crashes keeps every line printed before.
  void Line(const std::string& text) { out_ << PrintableText(text) << std::endl; }
  void Flush() { out_.flush(); }

 private:
  std::ostream& out_;
};

class ScriptAudio : public AudioOut {
 public:
  explicit ScriptAudio(ScriptOutput& out) : out_(out) {}
  // Reports what the game hands to the sound system; whether it is heard is the mixer's matter
  // (while the sound is switched off, the window's mixer drops it).
  void PlayOneShot(const AudioClip& clip, float volume) override {
    out_.Line("sound " + clip.name + " " + FormatValue(volume));
  }
  void StartLoop(const void*, const AudioClip&, float) override {}
  void StopLoop(const void*) override {}
  void SetLoopVolume(const void*, float) override {}
  void SetPaused(bool p) override { paused_ = p; }
  bool paused() const override { return paused_; }

 private:
  ScriptOutput& out_;
  bool paused_ = false;
};

class ScriptDevice : public Device {
 public:
  ScriptDevice(ScriptOutput& out, PlatformKind kind) : out_(out), kind_(kind) {}
  void Vibrate() override { out_.Line("vibrate"); }
  void OpenURL(const std::string& url) override { out_.Line("url " + url); }
  PlatformKind platform() const override { return kind_; }

 private:
  ScriptOutput& out_;
  PlatformKind kind_;
};

// Log lines go to the script's output and on to the log file.
class ScriptLogSink : public LogSink {
 public:
  ScriptLogSink(ScriptOutput& out, LogSink* next) : out_(out), next_(next) {}
  void Write(bool isError, const std::string& text) override {
    out_.Line(std::string(isError ? "log error " : "log info ") + text);
    if (next_) next_->Write(isError, text);
  }

 private:
  ScriptOutput& out_;
  LogSink* next_;
};

}  // namespace tw::script
