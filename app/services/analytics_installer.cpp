// Analytics: events go to a JSON-lines file in the data folder; a script also prints each one.
#include "app/service_installers.h"
#include "platform/engine/reflect.h"
#include "platform/sdk/file_analytics.h"

namespace tw::app {
namespace {

class ScriptAnalytics : public Analytics {
 public:
  ScriptAnalytics(script::ScriptOutput& out, const std::filesystem::path& file)
      : out_(out), file_(file) {}
  void LogEvent(const std::string& name, const std::string& parameter, int value) override {
    out_.Line("event " + name + " " + parameter + " " + FormatValue(value));
    file_.LogEvent(name, parameter, value);
  }

 private:
  script::ScriptOutput& out_;
  sdk::FileAnalytics file_;
};

}  // namespace

void InstallAnalytics(ServiceContext& ctx) {
  auto file = ctx.dataDir / tw::sdk::kAnalyticsFileName;
  if (ctx.scriptOut)
    ctx.services.analytics = &ctx.Own<ScriptAnalytics>(*ctx.scriptOut, file);
  else
    ctx.services.analytics = &ctx.Own<tw::sdk::FileAnalytics>(file);
}

}  // namespace tw::app
