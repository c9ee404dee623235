// ScriptRunner.h: timed input for scripted runs of the app, one command a line.
//
//   wait SECONDS      advance the world, rounded to whole frames of 1/60 s
//   frames N          advance N frames
//   tap X Y           touch 0 down at (X, Y); one frame; touch 0 up there
//   down ID X Y       single touch events (several IDs make a pinch)
//   move ID X Y
//   up ID X Y
//   cancel ID
//   key NAME          press and release of a key: back (Escape), enter, space, tab,
//                     backtab (Shift+Tab), left, right, up, down
//   background        the platform's hooks
//   foreground
//   shot FILE         save the current frame as PNG; an existing FILE that is no regular
//                     file (a device, a FIFO, a directory, a symbolic link) is left alone
//                     and the run ends with status 1
//   quit              end the run (status 0), as the end of the file does
// X and Y are design units, origin at the lower-left corner. '#' starts a comment.
// The whole file is checked before anything runs: a malformed line is reported as
// "FILE:LINE: message" and the run does not start (status 2); a word of the script shown in
// a message is cut and escaped (ShownInput.h). A script is a regular file
// of at most 16 MiB with lines of at most 4096 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dv {
class Runtime;
}

namespace dravolin::app {

struct ScriptCommand {
    enum class Kind { Frames, Tap, Down, Move, Up, Cancel, Key, Background, Foreground, Shot, Quit } kind;
    int line = 0;
    int count = 0;  // frames
    int id = 0;     // touch id, or the key's code (dv/Event.h)
    float x = 0, y = 0;
    std::string file;  // shot
};

inline constexpr std::size_t kMaxScriptBytes = 16u << 20;
inline constexpr std::size_t kMaxScriptLineBytes = 4096;

// Parses a script's text; on failure returns false and sets `error` to "NAME:LINE: why".
bool parseScript(const std::string& text, const std::string& name, std::vector<ScriptCommand>& out, std::string& error);

// Reads and parses a script file (same error format; an unreadable file is "NAME: why").
bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

// Why `path` must not be replaced by a screenshot: it exists and is no regular file (empty:
// it may be written).
std::string shotTargetProblem(const std::string& path);

// Runs the commands on the runtime; returns the exit status (0, or 1 when a shot failed).
int runScript(dv::Runtime& runtime, const std::vector<ScriptCommand>& commands);

}  // namespace dravolin::app
