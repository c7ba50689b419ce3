#pragma once
// How the outside services (ads, games service, analytics, push, share sheet, review, screen)
// are put in place for a session. Each service has one file in app/services/ that holds its
// script stand-in, its installer and the script commands that drive the stand-in; the list of
// them is InstallServices (app/service_installers.cpp) and, for the commands, ServiceCommands.
//
// Installers run once per session, after the engine exists and before the first scene loads.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_commands.h"
#include "app/script_runner.h"
#include "app/script_services.h"
#include "platform/engine/engine.h"
#include "platform/sdk/app_lifecycle.h"
#include "platform/services.h"
#include "replay/recorded_services.h"

namespace tw::app {

class WindowFrontEnd;

struct ServiceContext {
  Services& services;
  Engine* engine = nullptr;  // the session's engine; it is destroyed before the stand-ins
  std::filesystem::path dataDir;
  script::ScriptOutput* scriptOut = nullptr;  // script mode: stand-ins print their calls here
  WindowFrontEnd* window = nullptr;           // with a window: stand-ins may show screens
  std::vector<std::shared_ptr<void>> owned;
  // A full-screen ad sends the app to the background here; the window front end watches it.
  sdk::AppLifecycle lifecycle;
  // The games server's address ("http://host:port") given on the command line, if any.
  std::optional<std::string> gamesServer;

  // Keeps a stand-in alive for the whole session.
  template <class T, class... Args>
  T& Own(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    owned.push_back(p);
    return *p;
  }
};

// A script command row answered by the session's stand-in in `slot` of its services (the
// session's engine holds them): `handler(standIn, words after the name)`, a member function or
// a function. Outside script mode the slot holds another kind of stand-in, and the row says so.
template <class StandIn, class Interface, class Handler>
script::CommandSpec StandInCommand(const char* name, size_t minArgs, size_t maxArgs,
                                   const char* usage, Interface* Services::*slot, Handler handler) {
  auto run = [name, slot, handler](script::Runner& runner,
                                   const script::Command& c) -> std::optional<std::string> {
    auto* standIn = dynamic_cast<StandIn*>(replay::Unwrapped(runner.engine().services().*slot));
    if (!standIn) return std::string(name) + ": this session's stand-in takes no script commands";
    return std::invoke(handler, *standIn, c.args);
  };
  return {name, minArgs, maxArgs, usage, run};
}

// One per service, in app/services/NAME_installer.cpp.
void InstallAds(ServiceContext& ctx);
void InstallAnalytics(ServiceContext& ctx);
void InstallGames(ServiceContext& ctx);
void InstallPush(ServiceContext& ctx);
void InstallReview(ServiceContext& ctx);
void InstallScreen(ServiceContext& ctx);
void InstallShare(ServiceContext& ctx);
// The script commands that drive a stand-in, beside it.
std::vector<script::CommandSpec> AdsCommands();
std::vector<script::CommandSpec> GamesCommands();
std::vector<script::CommandSpec> PushCommands();
std::vector<script::CommandSpec> ReviewCommands();
std::vector<script::CommandSpec> ShareCommands();

// Puts every service in place.
void InstallServices(ServiceContext& ctx);
// Every stand-in's script commands.
std::vector<script::CommandSpec> ServiceCommands();

}  // namespace tw::app
