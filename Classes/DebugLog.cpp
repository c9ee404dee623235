/*
 * Formats each log line in two passes, one to measure and one to write, then passes it to the
 * replaceable sink, or to stderr while the sink is empty.
 */
#include "DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
DebugLogSink& currentSink() {
    static DebugLogSink sink;
    return sink;
}
}  // namespace

void dravolinLog(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);

    if (const DebugLogSink& sink = currentSink()) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void setDebugLogSink(DebugLogSink sink) { currentSink() = std::move(sink); }
