#pragma once
// Runs a parsed scenario script against the live engine and scenes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/script_commands.h"
#include "app/script_parser.h"
#include "app/script_services.h"
#include "platform/engine/engine.h"

namespace tw::script {

struct RunnerOptions {
  float dt = 0.01f;
  // Runs one frame in place of the engine's own Frame when set: in the window, where the app
  // in the background runs none.
  std::function<void(float dt)> runFrame;
  // Called once per frame when the script is played in the window (draws, keeps real time).
  std::function<void()> presentFrame;
  // Writes the drawn screen to a PNG; empty when there is no window.
  std::function<std::optional<std::string>(const std::string& file)> screenshot;
};

class Runner {
 public:
  Runner(Engine& engine, ScriptOutput& out, RunnerOptions options);
  // Runs the commands in order; returns 0, or 2 after printing `error LINE: TEXT`.
  int Run(const std::vector<Command>& commands);

  // The engine the script plays on: the services' rows reach their stand-ins through it.
  Engine& engine() { return engine_; }

  // The runner's own rows of the command table.
  static std::vector<CommandSpec> OwnCommands();

 private:
  std::optional<std::string> Execute(const Command& c);
  std::optional<std::string> Load(const Command& c);
  std::optional<std::string> Frames(const Command& c);
  std::optional<std::string> Seconds(const Command& c);
  std::optional<std::string> RunFrames(long long count);
  std::optional<std::string> Call(const Command& c);
  std::optional<std::string> Press(const Command& c);
  std::optional<std::string> Steer(const Command& c);
  std::optional<std::string> Get(const Command& c);
  std::optional<std::string> Set(const Command& c);
  std::optional<std::string> Pref(const Command& c);
  std::optional<std::string> Ball(const Command& c);
  std::optional<std::string> Contact(const Command& c);
  std::optional<std::string> Screenshot(const Command& c);

  struct Target {
    const TypeInfo* type = nullptr;
    Component* component = nullptr;
    std::string member;
    std::optional<size_t> index;
    std::string label;  // TYPE.FIELD as written, for the output line
  };
  std::optional<std::string> Resolve(const std::string& path, Target* target);
  GameObject* TheBall() const;

  Engine& engine_;
  ScriptOutput& out_;
  RunnerOptions options_;
};

}  // namespace tw::script
