// The desktop's game window is served by the local host itself.
#include "host/HostFactory.h"
#include "host/LocalHost.h"

namespace dravolin::host {

WindowedHost makeWindowedHost(HostPlatform& platform) {
    auto host = std::make_unique<LocalHost>(platform);
    LocalHost* local = host.get();
    return {std::move(host), local};
}

}  // namespace dravolin::host
