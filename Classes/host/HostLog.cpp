/*
 * Formats a log line and passes it to a replaceable sink, or to standard error when none is set.
 * hostLog and setHostLogSink share the one sink in sinkSlot.
 */
#include "host/HostLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace dravolin::host {
namespace {

HostLogSink& sinkSlot() {
  static HostLogSink sink;
  return sink;
}

}  // namespace

void hostLog(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(copy, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string line;
  if (length < 0) {
    line = "host: unformattable log line";
  } else if (static_cast<size_t>(length) < sizeof small) {
    line.assign(small, static_cast<size_t>(length));
  } else {
    // One extra byte for the terminator, which the second resize drops; a line of exactly 512
    // characters already comes here.
    line.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, copy);
    line.resize(static_cast<size_t>(length));
  }
  va_end(copy);

  if (const HostLogSink& sink = sinkSlot()) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

HostLogSink setHostLogSink(HostLogSink sink) { return std::exchange(sinkSlot(), std::move(sink)); }

}  // namespace dravolin::host
