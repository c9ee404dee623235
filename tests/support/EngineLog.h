// EngineLog.h — the engine's debug-log lines, kept for a test. The engine's sink is a plain
// function, so the lines go to one list for the whole process.
//
//   testsupport::captureEngineLog();    // clears the list and installs the sink
//   ... run frames ...
//   EXPECT_TRUE(testsupport::engineLogContains("missing picture"));
//   testsupport::releaseEngineLog();    // the engine logs nowhere again
#pragma once

#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string>& engineLogLines();
void captureEngineLog();
void releaseEngineLog();
// True when some line holds `piece`.
bool engineLogContains(const std::string& piece);

}  // namespace testsupport
