/*
 * Picks the host afresh at each activeHost call: Java first, then the window's host, then the
 * headless one. The hosts live in one static Hosts, which setHostPlatform changes and the other
 * functions read.
 */
#include "host/HostRouter.h"

#include "host/HeadlessHost.h"
#include "host/HostFactory.h"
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
    WindowedHost windowed;  // the build's host of the game window (HostFactory.h)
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
    // platform is non-null whenever windowed.services is set, since setHostPlatform changes both
    // together.
    if (all.windowed.services && !all.platform->headless()) return *all.windowed.services;
    return all.headless;
}

void setHostPlatform(HostPlatform* platform) {
    Hosts& all = hosts();
    // Setting the same platform again keeps the host; a different one destroys it, and pointers
    // from localHost() then dangle.
    if (platform == all.platform) return;
    all.platform = platform;
    all.windowed = platform != nullptr ? makeWindowedHost(*platform) : WindowedHost{};
}

LocalHost* localHost() { return hosts().windowed.local; }

}  // namespace dravolin::host
