#include "host/HostRouter.h"

#include <memory>

#include "host/DesktopHost.h"
#include "host/HeadlessHost.h"
#include "host/HostPlatform.h"
#include "host/JniBridge.h"

namespace dravolin::host {
namespace {

struct Hosts {
  HeadlessHost headless;
#if DRAVOLIN_HOST_HAS_JNI
  JniHost java;
#endif
  HostPlatform* platform = nullptr;
  std::unique_ptr<DesktopHost> desktop;
};

Hosts& hosts() {
  static Hosts instance;
  return instance;
}

}  // namespace

HostServices& activeHost() {
  Hosts& all = hosts();
#if DRAVOLIN_HOST_HAS_JNI
  if (javaVMAttached()) return all.java;
#endif
  if (all.desktop && !all.platform->headless()) return *all.desktop;
  return all.headless;
}

void setHostPlatform(HostPlatform* platform) {
  Hosts& all = hosts();
  if (platform == all.platform) return;
  all.platform = platform;
  all.desktop = platform != nullptr ? std::make_unique<DesktopHost>(*platform) : nullptr;
}

DesktopHost* desktopHost() { return hosts().desktop.get(); }

}  // namespace dravolin::host
