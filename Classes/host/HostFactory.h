// HostFactory.h — the host of a build's game window, chosen by the build's source list, not
// by #ifdef: the desktop compiles DesktopHostFactory.cpp (a LocalHost), the page
// WebHostFactory.cpp (a WebHost, which keeps a LocalHost inside). The router (HostRouter.h)
// makes one for each platform it is given.
#pragma once

#include <memory>

#include "host/HostServices.h"

namespace dravolin::host {

struct HostPlatform;
class LocalHost;

struct WindowedHost {
    std::unique_ptr<HostServices> services;  // what the game's host calls reach
    LocalHost* local = nullptr;              // its leaderboard and settings, inside `services`
};

// `platform` must outlive the host.
WindowedHost makeWindowedHost(HostPlatform& platform);

}  // namespace dravolin::host
