#pragma once
// One run of the game in any mode: content, data folder, log, store, services and engine, set up
// in the order that keeps the store safe (bad content or no display stop before it is opened).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/script_services.h"
#include "app/window_front_end.h"
#include "content/tile_layout.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/sqlite_prefs.h"
#include "platform/log.h"
#include "platform/sdk/app_lifecycle.h"

namespace tw::app {

// The game's keys and their types, as the store on disk checks them.
PrefCatalogue StoreCatalogue();

enum class SessionKind { Play, Script, Autoplay };

struct ServiceContext;

struct Session {
  Engine& engine;
  WindowFrontEnd* window;    // null when headless
  ServiceContext& services;  // the stand-ins of the outside services
};

// A session set up and kept until it is destroyed. The browser keeps one between frames, since
// its main loop hands control back to the page after every frame.
class OpenSession {
 public:
  // Sets everything up as WithSession does; nullptr, with the error on stderr, when it cannot.
  static std::unique_ptr<OpenSession> Open(const Options& options, SessionKind kind,
                                           AudioOut* scriptAudio = nullptr,
                                           Device* scriptDevice = nullptr,
                                           LogSink* scriptLog = nullptr,
                                           script::ScriptOutput* scriptOut = nullptr);
  // As Open, for a front end that shows its first frame before the content's passability proof
  // (the browser, where the proof is a part of the wait for the game): the proof waits for
  // ProveContent(), which must have passed before a run can begin. The layouts are read, and
  // unreadable ones refused, before anything opens, as with Open.
  static std::unique_ptr<OpenSession> OpenProvingContentLater(const Options& options,
                                                              SessionKind kind);
  ~OpenSession();  // writes the store as a normal exit does
  // The passability proof's refusal, the lines Open prints for content it refuses ("error: "
  // lines), or nullopt when the content passes. The proof runs once; later calls give its verdict.
  std::optional<std::string> ProveContent();
  Session& session();
  // Ends the session as a normal exit does: the scene's objects go, then the store is written.
  // Returns why the store could not be written (its file then lacks the last changes).
  std::optional<std::string> Close();

 private:
  struct Parts;
  explicit OpenSession(std::unique_ptr<Parts> parts);
  static std::unique_ptr<OpenSession> OpenWith(const Options& options, SessionKind kind,
                                               bool proveContentFirst, AudioOut* scriptAudio,
                                               Device* scriptDevice, LogSink* scriptLog,
                                               script::ScriptOutput* scriptOut);
  std::unique_ptr<Parts> parts_;
};

// Sets everything up, runs `body`, and writes the store as a normal exit does. Any failure to
// set up is one clear error line and status 2, with the store untouched. A store that cannot be
// written at the end is one error line and status 1 (the run's last changes are not saved).
// `scriptAudio` / `scriptDevice`, when given, replace the window's (scripts print their calls).
// `scriptOut`, when given, makes the services' stand-ins print their calls (script mode).
int WithSession(const Options& options, SessionKind kind, const std::function<int(Session&)>& body,
                AudioOut* scriptAudio = nullptr, Device* scriptDevice = nullptr,
                LogSink* scriptLog = nullptr, script::ScriptOutput* scriptOut = nullptr);

}  // namespace tw::app
