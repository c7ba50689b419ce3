// Push messages: the local stand-in. Scripts deliver with `push token TEXT` and
// `push message SENDER`.
#include "app/service_installers.h"
#include "platform/sdk/local_push.h"

namespace tw::app {
namespace {

std::optional<std::string> Deliver(sdk::LocalPush& push, const std::vector<std::string>& args) {
  const std::string& kind = args.at(0);
  if (kind == "token") {
    push.DeliverToken({args.at(1)});
    return std::nullopt;
  }
  if (kind == "message") {
    push.DeliverMessage({args.at(1), ""});
    return std::nullopt;
  }
  return "push is token or message, not \"" + kind + "\"";
}

}  // namespace

std::vector<script::CommandSpec> PushCommands() {
  return {StandInCommand<sdk::LocalPush>("push", 2, 2, "push token TEXT | push message SENDER",
                                         &Services::push, &Deliver)};
}

void InstallPush(ServiceContext& ctx) { ctx.services.push = &ctx.Own<tw::sdk::LocalPush>(); }

}  // namespace tw::app
