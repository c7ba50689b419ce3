#include "app/service_installers.h"

namespace tw::app {

namespace {
std::map<std::string, ServiceInstaller>& Installers() {
  static std::map<std::string, ServiceInstaller> installers;
  return installers;
}
}  // namespace

bool RegisterServiceInstaller(const char* name, ServiceInstaller installer) {
  Installers()[name] = installer;
  return true;
}

void InstallServices(ServiceContext& ctx) {
  for (auto& [name, installer] : Installers()) installer(ctx);
}

}  // namespace tw::app
