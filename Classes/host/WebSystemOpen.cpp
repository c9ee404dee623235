// The page's openWithSystem (in place of SystemOpen.cpp, which spawns xdg-open): a page
// starts no processes, so an http(s) address opens in a new tab ("noopener", the page's
// dvOpenPage) and a local file, the shared picture, goes to the browser's share sheet or
// becomes a download (dvSharePicture). Both are defined by the page's app.js.
#include <emscripten.h>

#include "DebugLog.h"
#include "host/SystemOpen.h"

// 1 when the page took the target, 0 when it has no such hook.
// clang-format off
EM_JS(int, dravolin_page_open, (const char* target, int isPage), {
  var hook = isPage ? Module.dvOpenPage : Module.dvSharePicture;
  if (typeof hook !== 'function') return 0;
  hook(UTF8ToString(target));
  return 1;
});
// clang-format on

namespace dravolin::host {

pid_t spawnOpener(const char*, const std::string&) { return -1; }

bool openWithSystem(const std::string& target) {
    if (target.empty() || target[0] == '-') return false;
    const bool page = target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0;
    const bool done = dravolin_page_open(target.c_str(), page ? 1 : 0) != 0;
    if (!done) dravolinLog("host: this page cannot open %s", target.c_str());
    return done;
}

}  // namespace dravolin::host
