#include "host/HostRouter.h"

#include <memory>

#include "host/DesktopHost.h"
#include "host/HeadlessHost.h"
#include "host/HostPlatform.h"
#include "host/JniBridge.h"
#ifdef __EMSCRIPTEN__
#include "host/WebHost.h"
#endif

namespace dravolin::host {
namespace {

struct Hosts {
    HeadlessHost headless;
#if DRAVOLIN_HOST_HAS_JNI
    JniHost java;
#endif
    HostPlatform* platform = nullptr;
#ifdef __EMSCRIPTEN__
    // The page: the desktop's leaderboard and dialogs, the browser's ways to share and open.
    std::unique_ptr<WebHost> desktop;
#else
    std::unique_ptr<DesktopHost> desktop;
#endif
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
#ifdef __EMSCRIPTEN__
    all.desktop = platform != nullptr ? std::make_unique<WebHost>(*platform) : nullptr;
}

DesktopHost* desktopHost() { return hosts().desktop ? &hosts().desktop->boardKeeper() : nullptr; }
#else
    all.desktop = platform != nullptr ? std::make_unique<DesktopHost>(*platform) : nullptr;
}

DesktopHost* desktopHost() { return hosts().desktop.get(); }
#endif

}  // namespace dravolin::host
