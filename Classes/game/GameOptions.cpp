/*
 * Holds one set of player options for the whole process, in memory and, once useFile() has named a
 * file, on disk too. current() answers from memory alone; the file is read when useFile() opens it
 * and written by each change(). Before useFile() and after useMemory() there is no file, and a
 * change lasts only as long as the process.
 */
#include "game/GameOptions.h"

#include <memory>

#include "DebugLog.h"
#include "KeyValueFile.h"

namespace options {
namespace {

constexpr const char* kUndoKey = "undo";
constexpr const char* kHintKey = "hint";
constexpr const char* kOpponentKey = "opponent";
constexpr const char* kTwoPlayersKey = "twoplayers";
constexpr const char* kLevelTwoTipKey = "tip.level2";

struct State {
    GameOptions options;
    std::unique_ptr<dravolin::store::KeyValueFile> file;  // null: in memory only
    std::string path;
};

State& state() {
    static State s;
    return s;
}

GameOptions readFrom(const dravolin::store::KeyValueFile& file) {
    GameOptions o;
    o.undo = file.getBool(kUndoKey).value_or(false);
    o.hint = file.getBool(kHintKey).value_or(false);
    // Only a stored 1 gives Strong; a missing key, 0 or 7 gives Standard. change() writes the
    // enum's own number, so Strong must keep the value 1.
    o.opponent = file.getInt(kOpponentKey).value_or(0) == 1 ? Opponent::Strong : Opponent::Standard;
    o.twoPlayers = file.getBool(kTwoPlayersKey).value_or(false);
    o.levelTwoTipShown = file.getBool(kLevelTwoTipKey).value_or(false);
    return o;
}

}  // namespace

const GameOptions& current() { return state().options; }

bool change(const GameOptions& next) {
    State& s = state();
    s.options = next;
    // With no file there is nothing that can fail, so a change in memory counts as a success.
    if (!s.file) return true;
    s.file->setBool(kUndoKey, next.undo);
    s.file->setBool(kHintKey, next.hint);
    s.file->setInt(kOpponentKey, static_cast<int>(next.opponent));
    s.file->setBool(kTwoPlayersKey, next.twoPlayers);
    s.file->setBool(kLevelTwoTipKey, next.levelTwoTipShown);
    if (s.file->save()) return true;
    dravolinLog("options not saved: %s", s.file->lastSaveProblem().c_str());
    return false;
}

void useFile(const std::string& path) {
    State& s = state();
    s.path = path;
    s.file = std::make_unique<dravolin::store::KeyValueFile>(
        path, [](const std::string& line) { dravolinLog("%s", line.c_str()); });
    // Replaces all options held so far, unsaved ones included, with what the new file gives.
    s.options = readFrom(*s.file);
}

void useMemory() {
    State& s = state();
    s.file.reset();
    s.path.clear();
    s.options = GameOptions{};
}

const std::string& filePath() { return state().path; }

const char* opponentName(Opponent opponent) { return opponent == Opponent::Strong ? "Strong" : "Standard"; }

}  // namespace options
