#pragma once
// How the outside services (ads, games service, analytics, push, share sheet, review) are put
// in place for a session. Each service's stand-in registers an installer beside its own code:
//
//   TW_SERVICE_INSTALLER(analytics) {
//     if (ctx.scriptOut) ctx.services.analytics = &ctx.Own<ScriptAnalytics>(*ctx.scriptOut);
//     else ctx.services.analytics = &ctx.Own<sdk::FileAnalytics>(ctx.dataDir / "analytics.jsonl");
//   }
//
// Installers run once per session, after the engine exists and before the first scene loads.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "app/script_services.h"
#include "platform/engine/engine.h"
#include "platform/sdk/app_lifecycle.h"
#include "platform/services.h"

namespace tw::app {

class WindowFrontEnd;

using ScriptCommandHandler = script::ServiceCommand;

struct ServiceContext {
  Services& services;
  Engine* engine = nullptr;  // the session's engine; it is destroyed before the stand-ins
  std::filesystem::path dataDir;
  script::ScriptOutput* scriptOut = nullptr;  // script mode: stand-ins print their calls here
  WindowFrontEnd* window = nullptr;           // with a window: stand-ins may show screens
  std::map<std::string, ScriptCommandHandler> scriptCommands;  // by command name ("ad", ...)
  std::vector<std::shared_ptr<void>> owned;
  // A full-screen ad sends the app to the background here; the window front end watches it.
  sdk::AppLifecycle lifecycle;

  // Keeps a stand-in alive for the whole session.
  template <class T, class... Args>
  T& Own(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    owned.push_back(p);
    return *p;
  }
};

using ServiceInstaller = void (*)(ServiceContext& ctx);
bool RegisterServiceInstaller(const char* name, ServiceInstaller installer);
// Runs every registered installer, in the order of their names.
void InstallServices(ServiceContext& ctx);

}  // namespace tw::app

#define TW_SERVICE_INSTALLER(Name)                                    \
  static void tw_install_##Name(::tw::app::ServiceContext& ctx);      \
  static const bool tw_installer_##Name =                             \
      ::tw::app::RegisterServiceInstaller(#Name, &tw_install_##Name); \
  static void tw_install_##Name([[maybe_unused]] ::tw::app::ServiceContext& ctx)
