// DebugLog.cpp: the debug log (dv/Base.h): printf-style lines to the sink, standard error by default.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Core.h"
#include "dv/Base.h"

namespace dv {

namespace {
void stderrSink(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

void setLogSink(void (*sink)(const std::string& line)) { core().logSink = sink; }

// Formats on the stack first; only a text of 512 bytes or more needs a heap buffer. Trailing line
// breaks go, since stderrSink adds its own.
void log(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs this copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        // Formatting failed: the raw format string is logged instead.
        line = format;
    } else if (static_cast<size_t>(n) < sizeof small) {
        // n leaves out the terminator: 511 still fits, 512 needs 513 bytes.
        line.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (LogSink sink = core().logSink)
        sink(line);
    else
        stderrSink(line);
}

}  // namespace dv
