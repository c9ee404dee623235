// DebugLog.h — the game's printf-style debug log.
//
// dravolinLog formats one line (no trailing newline needed) and hands it to the current
// sink. The default sink writes the line plus '\n' to stderr. The engine replaces the
// sink at start-up to route lines into its own debug log; tests replace it to capture lines.
// Single-threaded use only, like the rest of the game.
#pragma once

#include <functional>
#include <string>

using DebugLogSink = std::function<void(const std::string& line)>;

// Formats like printf and passes the resulting line to the sink.
void dravolinLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default (stderr).
void setDebugLogSink(DebugLogSink sink);
