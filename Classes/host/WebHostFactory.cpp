// The page's game window is served by the web host: the local host's leaderboard and dialogs,
// the browser's ways to share and open.
#include "host/HostFactory.h"
#include "host/WebHost.h"

namespace dravolin::host {

WindowedHost makeWindowedHost(HostPlatform& platform) {
    auto host = std::make_unique<WebHost>(platform);
    LocalHost* local = &host->localHost();
    return {std::move(host), local};
}

}  // namespace dravolin::host
