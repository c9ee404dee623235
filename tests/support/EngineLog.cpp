/*
 * Gathers engine log lines in a function-local static list, which the captureless sink lambda can
 * reach without holding state.
 */
#include "EngineLog.h"

#include "dv/Base.h"

namespace testsupport {

std::vector<std::string>& engineLogLines() {
    static std::vector<std::string> lines;
    return lines;
}

void captureEngineLog() {
    engineLogLines().clear();
    dv::setLogSink([](const std::string& line) { engineLogLines().push_back(line); });
}

// Captured lines stay readable until the next capture clears them.
void releaseEngineLog() { dv::setLogSink(nullptr); }

bool engineLogContains(const std::string& piece) {
    for (const auto& line : engineLogLines()) {
        if (line.find(piece) != std::string::npos) return true;
    }
    return false;
}

}  // namespace testsupport
