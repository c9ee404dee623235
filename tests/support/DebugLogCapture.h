// DebugLogCapture.h — the rules core's debug-log lines, kept for a test.
//
//   testsupport::DebugLogCapture log;   // from here on every line is kept
//   grid.findSolution();
//   EXPECT_EQ(log.lines, std::vector<std::string>{"###### No found solution STOP"});
//
// The capture replaces the sink while it lives and removes it at its end; one at a time.
#pragma once

#include <string>
#include <vector>

#include "DebugLog.h"

namespace testsupport {

class DebugLogCapture {
public:
    DebugLogCapture() {
        setDebugLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~DebugLogCapture() { setDebugLogSink({}); }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    std::vector<std::string> lines;
};

}  // namespace testsupport
