#include "app/session.h"

#include <iostream>

#include "app/run_recordings.h"
#include "app/service_installers.h"
#include "common/pref_keys.h"
#include "content/content_proofs.h"
#include "content/tile_loader.h"
#include "platform/engine/data_dir.h"
#include "platform/engine/log_sinks.h"
#include "platform/engine/sqlite_prefs.h"
#include "platform/log.h"
#include "platform/printable_text.h"
#include "platform/services.h"
#include "scenes/scenes.h"

namespace tw::app {

PrefCatalogue StoreCatalogue() {
  PrefCatalogue catalogue;
  for (const auto& [key, type] : keys::Catalogue())
    catalogue[key] = type == keys::KeyType::Int ? PrefType::Int : PrefType::Float;
  return catalogue;
}

namespace {

// Keys whose stored values were bad start again as on the first launch; the others are kept.
void GiveBadKeysTheirFirstRunValues(SqlitePrefStore& store) {
  for (const std::string& key : store.badKeys()) {
    auto first = keys::FirstRunValues().find(key);
    if (first == keys::FirstRunValues().end()) continue;  // it starts missing
    if (first->second.type == keys::KeyType::Int)
      store.SetInt(key, first->second.i);
    else
      store.SetFloat(key, first->second.f);
  }
}

std::filesystem::path ContentFile(const Options& options) {
  return options.contentFile ? std::filesystem::path(*options.contentFile)
                             : content::DefaultTilesFile();
}

// The checker's lines for content that fails its proofs, one "error: " line each.
std::optional<std::string> RefusalOfUnprovenContent(const content::TileSet& tiles,
                                                    const std::filesystem::path& contentFile) {
  // The proofs take a while under the sanitizers; sessions of one process (the grammar fuzzer's
  // runs, the browser's restarts) reuse the verdict on the same layouts.
  static std::optional<std::pair<content::TileSet, std::vector<std::string>>> last;
  if (!last || last->first != tiles) last.emplace(tiles, content::ProofFailures(tiles));
  const auto& failures = last->second;
  if (failures.empty()) return std::nullopt;
  const std::string file = contentFile.string();
  std::string lines;
  for (const std::string& failure : failures)
    lines += "error: " + PrintableText(file + ": " + failure) + "\n";
  return lines;
}

// Sends the log to the file and on to a second sink (the script's output) when there is one.
class LogRoute {
 public:
  LogRoute(const std::filesystem::path& dataDir, LogSink* extra) : file_(dataDir / kLogFileName) {
    if (extra) {
      tee_.emplace(*extra, file_);
      log::SetSink(&*tee_);
    } else {
      log::SetSink(&file_);
    }
  }
  ~LogRoute() { log::SetSink(nullptr); }

 private:
  FileAndStderrSink file_;
  std::optional<TeeSink> tee_;
};

}  // namespace

// Everything one session holds, in the order it is set up (and torn down in reverse): the
// scene's objects go before the stand-ins, the stand-ins before the store.
struct OpenSession::Parts {
  content::TileSet tiles;
  std::filesystem::path contentFile;
  std::optional<std::optional<std::string>> proofRefusal;  // set once the proof has run
  std::unique_ptr<WindowFrontEnd> window;
  std::filesystem::path dataDir;
  std::optional<DataDirLock> lock;  // before the log and the store: a second copy changes nothing
  std::optional<LogRoute> logRoute;
  std::optional<SqlitePrefStore> store;
  Services services;
  std::optional<ServiceContext> standIns;
  std::optional<Engine> engine;
  std::shared_ptr<replay::Recorder> recorder;  // lets go of the engine before it goes
  std::optional<Session> session;
};

OpenSession::OpenSession(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
OpenSession::~OpenSession() {
  if (parts_->recorder) parts_->recorder->FinishSession();
}
Session& OpenSession::session() { return *parts_->session; }

std::optional<std::string> OpenSession::ProveContent() {
  Parts& p = *parts_;
  if (!p.proofRefusal) p.proofRefusal = RefusalOfUnprovenContent(p.tiles, p.contentFile);
  return *p.proofRefusal;
}

std::optional<std::string> OpenSession::Close() {
  Parts& p = *parts_;
  p.session.reset();
  if (p.recorder) p.recorder->FinishSession();
  p.engine.reset();  // the objects' last hooks may still write keys
  p.standIns.reset();
  if (!p.store) return std::nullopt;
  p.store->Flush();
  if (!p.store->hasUnsavedChanges()) return std::nullopt;
  return "could not save preferences file " + p.store->file().string() + ": " +
         p.store->lastWriteError() + "; the last changes are lost";
}

std::unique_ptr<OpenSession> OpenSession::Open(const Options& options, SessionKind kind,
                                               AudioOut* scriptAudio, Device* scriptDevice,
                                               LogSink* scriptLog,
                                               script::ScriptOutput* scriptOut) {
  return OpenWith(options, kind, true, scriptAudio, scriptDevice, scriptLog, scriptOut);
}

std::unique_ptr<OpenSession> OpenSession::OpenProvingContentLater(const Options& options,
                                                                  SessionKind kind) {
  return OpenWith(options, kind, false, nullptr, nullptr, nullptr, nullptr);
}

std::unique_ptr<OpenSession> OpenSession::OpenWith(const Options& options, SessionKind kind,
                                                   bool proveContentFirst, AudioOut* scriptAudio,
                                                   Device* scriptDevice, LogSink* scriptLog,
                                                   script::ScriptOutput* scriptOut) {
  auto p = std::make_unique<Parts>();
  p->contentFile = ContentFile(options);
  try {
    p->tiles = content::LoadTileSet(p->contentFile);
  } catch (const std::exception& e) {
    std::cerr << "error: " << PrintableText(e.what()) << '\n';
    return nullptr;
  }
  // Content with a layout the ball cannot get through would end every run at the same wall.
  if (proveContentFirst) {
    p->proofRefusal = RefusalOfUnprovenContent(p->tiles, p->contentFile);
    if (*p->proofRefusal) {
      std::cerr << **p->proofRefusal;
      return nullptr;
    }
  }
  if (kind == SessionKind::Play || options.window) {
    std::string error;
    p->window = OpenWindowFrontEnd(options, &error);
    if (!p->window) {
      std::cerr << "error: " << PrintableText(error) << '\n';
      return nullptr;
    }
  }
  try {
    p->dataDir = ResolveDataDir(options.dataDir);
    p->lock.emplace(p->dataDir);
    p->logRoute.emplace(p->dataDir, scriptLog);
    p->store.emplace(p->dataDir / kStoreFileName, StoreCatalogue());
    GiveBadKeysTheirFirstRunValues(*p->store);
    WindowFrontEnd* window = p->window.get();
    p->services.audio = scriptAudio ? scriptAudio : window ? &window->audio() : nullptr;
    p->services.device = scriptDevice ? scriptDevice : window ? &window->device() : nullptr;
    p->standIns.emplace(
        ServiceContext{p->services, nullptr, p->dataDir, scriptOut, window, {}, {}});
    p->standIns->gamesServer = options.gamesServer;
    Engine& engine = p->engine.emplace(*p->store, p->services);
    if (options.seed) engine.Seed(*options.seed);
    p->standIns->engine = &engine;
    PrefStore& store = *p->store;
    p->standIns->lifecycle.OnEnteringBackground([&store] { store.AtQuietMoment(); });
    InstallServices(*p->standIns);
    p->recorder = RecordRuns(engine, *p->standIns, p->tiles, options, kind);
    scenes::RegisterScenes(engine, p->tiles);
    if (window) window->Attach(engine, p->standIns->lifecycle);
    p->session.emplace(Session{engine, window, *p->standIns});
  } catch (const DataDirBusy& e) {
    std::cerr << PrintableText(e.what()) << '\n';
    return nullptr;
  } catch (const std::exception& e) {
    std::cerr << "error: " << PrintableText(e.what()) << '\n';
    return nullptr;
  }
  return std::unique_ptr<OpenSession>(new OpenSession(std::move(p)));
}

int WithSession(const Options& options, SessionKind kind, const std::function<int(Session&)>& body,
                AudioOut* scriptAudio, Device* scriptDevice, LogSink* scriptLog,
                script::ScriptOutput* scriptOut) {
  auto open = OpenSession::Open(options, kind, scriptAudio, scriptDevice, scriptLog, scriptOut);
  if (!open) return 2;
  int status = 2;
  try {
    status = body(open->session());
  } catch (const std::exception& e) {
    std::cerr << "error: " << PrintableText(e.what()) << '\n';
  }
  if (auto unsaved = open->Close()) {
    std::cerr << "error: " << PrintableText(*unsaved) << '\n';
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace tw::app
