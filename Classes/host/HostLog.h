// One-line debug log of the host bridge.
//
// Every line the bridge writes goes through hostLog(), a printf-style call that writes one
// line (no trailing newline in the format). The sink is replaceable so that tests and the
// headless runner can collect the lines; by default they go to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace dravolin::host {

using HostLogSink = std::function<void(std::string_view line)>;

void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (an empty function restores the default); returns the previous one.
HostLogSink setHostLogSink(HostLogSink sink);

}  // namespace dravolin::host
