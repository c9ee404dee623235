// HeadlessGameRuntime.h — the game's engine, headless, for tests, the script generator and
// the benchmarks: fresh progress and sound singletons, the game's runtime configuration on
// the given assets and writable folder, widthPx x heightPx pixels (0: the design size).
//
//   auto runtime = testsupport::startHeadlessGame(assets, writable);
//   if (!runtime) return;               // the failure is logged
//   runtime->setApplication(&app);
//   app.applicationDidFinishLaunching();
//   ...
//   testsupport::stopHeadlessGame(runtime);  // runtime gone, services and singletons reset
#pragma once

#include <memory>
#include <string>

#include "dv/Runtime.h"

namespace testsupport {

// Null when the runtime does not start.
std::unique_ptr<dv::Runtime> startHeadlessGame(const std::string& assets, const std::string& writable, int widthPx = 0,
                                               int heightPx = 0);
void stopHeadlessGame(std::unique_ptr<dv::Runtime>& runtime);

}  // namespace testsupport
