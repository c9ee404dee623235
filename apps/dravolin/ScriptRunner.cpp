// ScriptRunner.cpp: parsing and running input scripts.
#include "ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "../common/ShownInput.h"
#include "ReadFile.h"
#include "dv/Event.h"
#include "dv/Runtime.h"

namespace dravolin::app {

namespace {

// Accepts s only when the whole of it is a number: for "1.5x" parsing stops before the end and the
// result is false. from_chars also reads "inf" and "nan", which isfinite turns away.
bool toFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// As with toFloat, leftovers fail, so "3.5" is no whole number. A value too large for int is
// reported as an error, not wrapped.
bool toInt(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// The key of a `key NAME` line (dv/Event.h), or -1.
int keyCodeNamed(const std::string& keyName) {
    static const std::pair<const char*, int> keys[] = {
        {"back", dv::KeyCode::BACK},   {"enter", dv::KeyCode::ENTER},     {"space", dv::KeyCode::SPACE},
        {"tab", dv::KeyCode::TAB},     {"backtab", dv::KeyCode::BACKTAB}, {"left", dv::KeyCode::LEFT},
        {"right", dv::KeyCode::RIGHT}, {"up", dv::KeyCode::UP},           {"down", dv::KeyCode::DOWN}};
    for (const auto& [candidate, code] : keys)
        if (keyName == candidate) return code;
    // parseScript takes a negative value as "no such key", so a key code added to the table must
    // not be negative.
    return -1;
}
}  // namespace

// Returns an empty string when there is no objection, which includes a path that does not exist
// yet. lstat looks at a link itself, not at what it points to, so a link to a regular file is
// refused too. The text starts with "is" because the caller prints it after the path.
std::string shotTargetProblem(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    const char* kind = S_ISDIR(info.st_mode)                            ? "a directory"
                       : S_ISLNK(info.st_mode)                          ? "a symbolic link"
                       : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                       : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                        : "no regular file";
    return std::string("is ") + kind + ", not a regular file; a screenshot replaces only a regular file";
}

// Turns each line that is not blank into one command and stops at the first bad line, with the
// error given as name:line: reason. On failure, out still holds the commands of the lines before.
bool parseScript(const std::string& text, const std::string& name, std::vector<ScriptCommand>& out,
                 std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Checked before the comment is cut off, so a long comment counts towards the limit.
        if (raw.size() > kMaxScriptLineBytes) {
            error = name + ":" + std::to_string(lineNo) + ": line longer than " + std::to_string(kMaxScriptLineBytes) +
                    " bytes";
            return false;
        }
        // A '#' starts a comment anywhere, even inside a word: "shot a#1.png" becomes "shot a".
        auto hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        // Always returns false, so a branch can record the error and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptCommand c{};
        c.line = lineNo;
        const std::string& cmd = w[0];
        // n counts the words after the command name, and extra words are refused as well as
        // missing ones.
        auto args = [&](size_t n) { return w.size() == n + 1; };
        if (cmd == "wait") {
            float s;
            // The order matters: s has no value until toFloat succeeds, so the range is tested
            // after it.
            if (!args(1) || !toFloat(w[1], s) || s < 0 || s > 86400) return fail("usage: wait SECONDS (0 to 86400)");
            c.kind = ScriptCommand::Kind::Frames;
            // Waiting is counted in frames at 60 a second: 0.5 becomes 30, and 0.004 rounds to 0.
            // The longest wait, 86400 seconds, gives 5184000, the same limit as for `frames`.
            c.count = static_cast<int>(std::lround(s * 60.0));
        } else if (cmd == "frames") {
            if (!args(1) || !toInt(w[1], c.count) || c.count < 0 || c.count > 5184000)
                return fail("usage: frames N (0 to 5184000)");
            c.kind = ScriptCommand::Kind::Frames;
        } else if (cmd == "tap") {
            if (!args(2) || !toFloat(w[1], c.x) || !toFloat(w[2], c.y)) return fail("usage: tap X Y");
            c.kind = ScriptCommand::Kind::Tap;
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            if (!args(3) || !toInt(w[1], c.id) || c.id < 0 || !toFloat(w[2], c.x) || !toFloat(w[3], c.y))
                return fail("usage: " + cmd + " ID X Y (ID a whole number from 0)");
            c.kind = cmd == "down"   ? ScriptCommand::Kind::Down
                     : cmd == "move" ? ScriptCommand::Kind::Move
                                     : ScriptCommand::Kind::Up;
        } else if (cmd == "cancel") {
            if (!args(1) || !toInt(w[1], c.id) || c.id < 0) return fail("usage: cancel ID");
            c.kind = ScriptCommand::Kind::Cancel;
        } else if (cmd == "key") {
            // A wrong number of words and an unknown name both end up as -1 and share one usage
            // message.
            c.id = args(1) ? keyCodeNamed(w[1]) : -1;
            if (c.id < 0) return fail("usage: key back|enter|space|tab|backtab|left|right|up|down");
            c.kind = ScriptCommand::Kind::Key;
        } else if (cmd == "background" || cmd == "foreground" || cmd == "quit") {
            if (!args(0)) return fail(cmd + " takes no arguments");
            c.kind = cmd == "background"   ? ScriptCommand::Kind::Background
                     : cmd == "foreground" ? ScriptCommand::Kind::Foreground
                                           : ScriptCommand::Kind::Quit;
        } else if (cmd == "shot") {
            // Words are split at white space and quotes mean nothing, so a file name cannot
            // contain a space.
            if (!args(1)) return fail("usage: shot FILE");
            c.kind = ScriptCommand::Kind::Shot;
            c.file = w[1];
        } else {
            return fail("unknown command \"" + shownInput(cmd) + "\"");
        }
        out.push_back(c);
    }
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
    // Only a regular file, and at most kMaxScriptBytes of it: a FIFO would block the run and
    // /dev/zero would never end.
    auto file = dravolin::store::readRegularFile(path, kMaxScriptBytes);
    if (file.status != dravolin::store::ReadStatus::Read) {
        error = shownInput(path, kShownPathCharacters) + ": cannot read the script: " +
                (file.status == dravolin::store::ReadStatus::Missing ? std::string("no such file") : file.problem);
        return false;
    }
    // The name is passed in its escaped form because parseScript puts it into messages unchanged.
    return parseScript(file.bytes, shownInput(path, kShownPathCharacters), out, error);
}

// Feeds the commands to the runtime in order. Only Frames, Tap and the closing step advance the
// game; the other input commands just queue or report input, so several can fall before the same
// frame. A failed screenshot makes the result 1 but does not stop the script.
int runScript(dv::Runtime& rt, const std::vector<ScriptCommand>& commands) {
    using K = ScriptCommand::Kind;
    int status = 0;
    // Set by every input command and cleared by Frames; if still set at the end, one more frame is
    // run.
    bool inputPending = false;
    for (const auto& c : commands) {
        if (rt.quitRequested()) break;
        switch (c.kind) {
            case K::Frames:
                // Frames run one at a time so that a quit request ends a long wait early.
                for (int i = 0; i < c.count && !rt.quitRequested(); ++i) rt.frames(1);
                inputPending = false;
                break;
            case K::Tap:
                dv::input::touchDown(0, {c.x, c.y});
                // This frame lets the game see the finger down before it lifts. The lift itself
                // waits for the next frame. Taps use touch 0, the same ID a script can give to
                // `down`.
                rt.frames(1);
                dv::input::touchUp(0, {c.x, c.y});
                inputPending = true;
                break;
            case K::Down:
                dv::input::touchDown(c.id, {c.x, c.y});
                inputPending = true;
                break;
            case K::Move:
                dv::input::touchMove(c.id, {c.x, c.y});
                inputPending = true;
                break;
            case K::Up:
                dv::input::touchUp(c.id, {c.x, c.y});
                inputPending = true;
                break;
            case K::Cancel:
                dv::input::touchCancel(c.id);
                inputPending = true;
                break;
            case K::Key:
                dv::input::key(c.id);
                inputPending = true;
                break;
            case K::Background: rt.enterBackground(); break;
            case K::Foreground: rt.enterForeground(); break;
            case K::Shot:
                // Checked when the command runs, not when it is parsed, because the target can
                // change in between.
                if (const std::string problem = shotTargetProblem(c.file); !problem.empty()) {
                    dv::log("screenshot: \"%s\" %s", shownInput(c.file, kShownPathCharacters).c_str(), problem.c_str());
                    status = 1;
                } else if (!rt.saveScreenshot(c.file)) {
                    status = 1;
                }
                break;
            // Leaves at once with the status so far, without the closing frame below.
            case K::Quit: return status;
        }
    }
    // Input given on the last lines still reaches the game.
    if (inputPending && !rt.quitRequested()) rt.frames(1);
    return status;
}

}  // namespace dravolin::app
