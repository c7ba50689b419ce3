// Push messages: the local stand-in. Scripts deliver with `push token TEXT` and
// `push message SENDER`.
#include "app/service_installers.h"
#include "platform/sdk/local_push.h"

TW_SERVICE_INSTALLER(push) {
  auto& push = ctx.Own<tw::sdk::LocalPush>();
  ctx.services.push = &push;
  ctx.scriptCommands["push"] =
      [&push](const std::vector<std::string>& args) -> std::optional<std::string> {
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
  };
}
