// Session.h — one session of dravolin-cli's text protocol: a board and the commands on it.
//
// handle() takes one command line (without its '\n') and answers it with one JSON object,
// or with nothing for `quit`. Rows and columns in commands are grid coordinates (row 0 is
// the lowest row); indices in answers are board indices. A malformed or illegal command
// is answered {"error":"..."} and leaves the session as it was; so is a failure inside a
// command (answered "internal error: ..."): handle() never throws. The commands are
// kCommandUsage's. The rules' debug-log lines go to the log's sink (DebugLog.h).
//
// A session makes no random draws of its own: level 1's start cell comes from the game's
// random draw (randomDraw, Board/RandomDraw.h), so the first `new 1` of a process uses its
// first draw. Sessions are independent values otherwise; nothing else is shared.
//
// answerLine() is the one way an answer is written: one line of JSON, no '\n' in it (a
// string that is not UTF-8 is written with U+FFFD in place of its bad bytes).
//
//   dravolin::cli::Session session;
//   session.handle("new 2");                                // {"ok":"new","level":2,...}
//   const auto answer = session.handle("move 4 4 5 4");     // {"error":"..."} or {"ok":"move",...}
//   std::puts(dravolin::cli::answerLine(*answer).c_str());
//   session.handle("quit");                                 // std::nullopt
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "GameGridController.h"

namespace dravolin::cli {

using Json = nlohmann::ordered_json;

// The commands, as the usage text and the error for an empty or unknown command show them.
inline constexpr const char* kCommandUsage =
    "commands: new LEVEL (1 to 4) | new 1 ROW COL | place ROW COL | move R1 C1 R2 C2 | ai | ai strong | board | "
    "set ROW COL VALUE | state COUNTSTEP HASHIT | lastplayer R1 C1 R2 C2 COUNT copy|jump | "
    "lastplayer none | lastai R1 C1 R2 C2 COUNT copy|jump | lastai none | quit";

class Session {
public:
    // The answer to one command line; nullopt for `quit`.
    std::optional<Json> handle(std::string_view line);

private:
    std::optional<Json> dispatch(std::string_view line);

    GameGridController grid;
};

// The answer as the tool writes it: one line of JSON, without the '\n'.
std::string answerLine(const Json& answer);

}  // namespace dravolin::cli
