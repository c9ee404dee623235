// web_match_plan — the taps of a whole match for the browser tests and the page benchmark.
//
// The game is deterministic (lrand48 is never seeded; a page's lrand48 draws the same
// numbers as glibc's), so this plays the match first in a headless engine with the real
// scenes, on a screen of the page's shape, and writes the taps it gave as JSON in design
// units (640 wide, origin at the lower-left corner), with the lines the run logged. The
// browser test turns the taps into touches or clicks on the canvas, waits for the page to
// come to rest after each move, and finds the same lines in the browser's console.
//
//   web_match_plan ASSET_DIR WIDTH HEIGHT win1 OUT.json
//       first launch: level 1 won, the overlay's share button
//   web_match_plan ASSET_DIR WIDTH HEIGHT level4 OUT.json SETTINGS_OUT
//       level 4 open (SETTINGS_OUT/UserDefault.dat unlocks it), a few moves of the match
//   web_match_plan ASSET_DIR WIDTH HEIGHT keys1 OUT.json
//       first launch: level 1 won with keys alone (steps {"key": NAME} in the browser's key
//       names), then the overlay's next level and level 2's first piece
//   web_match_plan ASSET_DIR WIDTH HEIGHT mirror1 OUT.json
//       the same through the accessible mirror alone: steps {"press": ROLE, "name": PREFIX}
//       focus the element of that role whose name starts with PREFIX and press Enter
// Every plan also lists what the game announced for a screen reader ("said").
//
// WIDTH x HEIGHT is the canvas's CSS size (only its shape matters).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppDelegate.h"
#include "DebugLog.h"
#include "FreshRandom.h"
#include "GameFrames.h"
#include "GameGridController.h"
#include "GameManager.h"
#include "HeadlessGameRuntime.h"
#include "Layers/BoardAccess.h"
#include "Layers/GameOverLayer.h"
#include "Layers/MainGameLayer.h"
#include "PlayerSearch.h"
#include "Scenes/MainScene.h"
#include "dv/dv.h"

namespace {

namespace fs = std::filesystem;

using testsupport::kFadeFrames;
using testsupport::kOverlayFrames;
using testsupport::kTurnFrames;

// Every line the engine and the game logged, in order.
std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class Plan {
public:
    Plan(const std::string& assets, const std::string& settings, int width, int height) {
        restoreFreshRandom();
        runtime_ = testsupport::startHeadlessGame(assets, settings, width, height);
        if (!runtime_) return;  // ok() says so
        dv::accessibility::setObserver({[this](const dv::AccessibleTree& tree) { tree_ = tree; },
                                        [this](const std::string& text) { said_.push_back(text); }});
        runtime_->setApplication(&app_);
        app_.applicationDidFinishLaunching();
        const dv::Size visible = dv::Director::getInstance()->getVisibleSize();
        width_ = visible.width;
        height_ = visible.height;
    }
    ~Plan() {
        dv::accessibility::setObserver({});
        testsupport::stopHeadlessGame(runtime_);
    }
    bool ok() const { return runtime_ && runtime_->ok(); }

    void frames(int n, const char* why) {
        runtime_->frames(n);
        // With the count of lines logged by the end of the wait (a tap's: by its release).
        steps_.push_back("{\"wait\": " + std::to_string(n) + ", \"why\": \"" + why +
                         "\", \"lines\": " + std::to_string(loggedLines().size()) + "}");
    }
    void tap(dv::Vec2 at, const char* what) {
        char line[160];
        dv::input::touchDown(0, at);
        runtime_->frames(1);
        dv::input::touchUp(0, at);
        runtime_->frames(1);
        std::snprintf(line, sizeof line, "{\"tap\": [%.2f, %.2f], \"what\": \"%s\", \"lines\": %zu}", at.x, at.y, what,
                      loggedLines().size());
        steps_.push_back(line);
    }
    // The level selection's items and the overlay's buttons sit about the screen's centre.
    dv::Vec2 levelItem(int level) const {
        const float x = level % 2 == 1 ? 210.0f : 430.0f;
        const float y = height_ / 2 + (level <= 2 ? 110.0f : -110.0f);
        return {x, y};
    }
    dv::Vec2 shareButton() const { return {width_ / 2, height_ / 2 + 16}; }

    MainScene* match() const { return dynamic_cast<MainScene*>(dv::Director::getInstance()->getRunningScene()); }
    bool overlayShown() const {
        MainScene* scene = match();
        if (scene == nullptr) return false;
        for (const auto& child : scene->getChildren())
            if (dynamic_cast<GameOverLayer*>(child.get()) != nullptr) return true;
        return false;
    }
    dv::Vec2 cellOnScreen(int index) const {
        const BoardPoint p = GameGridController::getInstance()->pointFromIndex(index);
        return match()->mainGameLayer->convertToWorldSpace(dv::Vec2(p.x, p.y));
    }
    bool playMoves(int maxMoves) {
        for (int moves = 0; moves < maxMoves; ++moves) {
            if (overlayShown()) return true;
            if (match() == nullptr || match()->mainGameLayer == nullptr) return false;
            GameGridController* grid = GameGridController::getInstance();
            if (grid->getCountStep() == 0) {
                tap({width_ / 2, height_ / 2}, "first piece");
            } else {
                auto move = testsupport::choosePlayerMove(true);
                if (!move) return false;
                tap(cellOnScreen(move->from), "piece");
                tap(cellOnScreen(move->to), "target");
            }
            frames(kTurnFrames, "turn");
        }
        return overlayShown();
    }

    // A key as the browser names it (Playwright's keyboard.press).
    void key(int code) {
        static const std::pair<int, const char*> names[] = {
            {dv::KeyCode::TAB, "Tab"},          {dv::KeyCode::BACKTAB, "Shift+Tab"}, {dv::KeyCode::LEFT, "ArrowLeft"},
            {dv::KeyCode::RIGHT, "ArrowRight"}, {dv::KeyCode::UP, "ArrowUp"},        {dv::KeyCode::DOWN, "ArrowDown"},
            {dv::KeyCode::ENTER, "Enter"},      {dv::KeyCode::SPACE, "Space"}};
        const char* name = "?";
        for (const auto& [c, n] : names)
            if (c == code) name = n;
        dv::input::key(code);
        runtime_->frames(2);
        steps_.push_back("{\"key\": \"" + std::string(name) + "\", \"lines\": " + std::to_string(loggedLines().size()) +
                         "}");
    }
    // The accessible item `id` focused and Enter pressed on it, as a screen reader's user
    // does on the page's mirror; the step names it by its role and the start of its name.
    bool press(const std::string& id, const std::string& namePrefix) {
        const dv::AccessibleNode* item = find(tree_.items, id);
        if (item == nullptr || item->name.rfind(namePrefix, 0) != 0) return false;
        dv::input::accessibleFocus(id);
        dv::input::key(dv::KeyCode::ENTER);
        runtime_->frames(2);
        steps_.push_back("{\"press\": " + jsonString(item->role) + ", \"name\": " + jsonString(namePrefix) +
                         ", \"lines\": " + std::to_string(loggedLines().size()) + "}");
        return true;
    }
    MainGameLayer* board() const { return match() != nullptr ? match()->mainGameLayer : nullptr; }
    // Whole level-1 match moves by keys (the cursor's arrows and Enter) or through the mirror.
    bool playMovesBy(bool keys, int maxMoves) {
        for (int moves = 0; moves < maxMoves; ++moves) {
            if (overlayShown()) return true;
            MainGameLayer* layer = board();
            if (layer == nullptr) return false;
            auto move = testsupport::choosePlayerMove(true);
            if (!move) return false;
            for (int cellIndex : {move->from, move->to}) {
                if (keys) {
                    for (int k : testsupport::arrowKeysBetween(*layer, layer->getCursorIndex(), cellIndex)) key(k);
                    key(dv::KeyCode::ENTER);
                } else {
                    const std::string place = board_access::placeName(cellIndex, layer->getGrid()->getColumn());
                    if (!press("board/" + std::to_string(cellIndex), place + ":")) return false;
                }
            }
            frames(kTurnFrames, "turn");
        }
        return overlayShown();
    }
    const std::vector<std::string>& said() const { return said_; }

    std::string json(const std::string& mode) const {
        std::ostringstream out;
        out << "{\n  \"mode\": \"" << mode << "\",\n  \"design\": [" << width_ << ", " << height_
            << "],\n  \"steps\": [\n";
        for (size_t i = 0; i < steps_.size(); ++i) out << "    " << steps_[i] << (i + 1 < steps_.size() ? ",\n" : "\n");
        out << "  ],\n  \"said\": [\n";
        for (size_t i = 0; i < said_.size(); ++i)
            out << "    " << jsonString(said_[i]) << (i + 1 < said_.size() ? ",\n" : "\n");
        out << "  ],\n  \"log\": [\n";
        const auto& lines = loggedLines();
        for (size_t i = 0; i < lines.size(); ++i)
            out << "    " << jsonString(lines[i]) << (i + 1 < lines.size() ? ",\n" : "\n");
        out << "  ]\n}\n";
        return out.str();
    }

private:
    static const dv::AccessibleNode* find(const std::vector<dv::AccessibleNode>& items, const std::string& id) {
        for (const auto& item : items) {
            if (item.id == id) return &item;
            if (const dv::AccessibleNode* inner = find(item.children, id)) return inner;
        }
        return nullptr;
    }

    AppDelegate app_;
    dv::AccessibleTree tree_;
    std::vector<std::string> said_;
    std::unique_ptr<dv::Runtime> runtime_;
    float width_ = 640, height_ = 1136;
    std::vector<std::string> steps_;
};

// keys1 / mirror1: level 1 won by keys or through the accessible mirror alone, then the
// overlay's next level and level 2's first piece. Empty text and `problem` set on failure.
std::string playByKeysOrMirror(const std::string& assets, const std::string& settings, int width, int height,
                               const std::string& mode, std::string& problem) {
    auto failed = [&problem](const std::string& why) {
        problem = why;
        return std::string();
    };
    std::string text;
    const bool keys = mode == "keys1";
    Plan plan(assets, settings, width, height);
    if (!plan.ok()) return failed("the engine did not start");
    plan.frames(5, "level selection");
    if (keys) {
        plan.key(dv::KeyCode::TAB);
        plan.key(dv::KeyCode::ENTER);
    } else if (!plan.press("level-1", "Level 1")) {
        return failed("no level 1 in the accessible tree");
    }
    plan.frames(kFadeFrames, "fade");
    if (plan.match() == nullptr) return failed("level 1 did not open");
    if (!plan.playMovesBy(keys, 200)) return failed("the level-1 match did not end");
    plan.frames(kOverlayFrames, "overlay");
    if (GameManager::getInstance()->getHighestLevel() < 2) return failed("the level-1 match was not won");
    // Next level, then level 2's first piece on the centre cell.
    if (keys) {
        for (int tabs = 0; tabs < 4; ++tabs) plan.key(dv::KeyCode::TAB);  // from the leaderboard to next
        plan.key(dv::KeyCode::ENTER);
    } else if (!plan.press("overlay-next", "Next level")) {
        return failed("no next level in the accessible tree");
    }
    plan.frames(kFadeFrames, "fade");
    MainGameLayer* layer = plan.board();
    if (layer == nullptr || GameManager::getInstance()->getLevel() != 2) return failed("level 2 did not open");
    const int centre = layer->startCursorIndex();
    if (keys) {
        plan.key(dv::KeyCode::ENTER);
    } else if (!plan.press("board/" + std::to_string(centre),
                           board_access::placeName(centre, layer->getGrid()->getColumn()) + ":")) {
        return failed("no centre cell in the accessible tree");
    }
    plan.frames(kTurnFrames, "turn");
    text = plan.json(mode);
    return text;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "web_match_plan: %s\n", what.c_str());
    return 1;
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(
            stderr, "usage: web_match_plan ASSET_DIR WIDTH HEIGHT win1|keys1|mirror1|level4 OUT.json [SETTINGS_OUT]\n");
        return 2;
    }
    const std::string assets = argv[1];
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const std::string mode = argv[4];
    const fs::path out = argv[5];
    if (width < 16 || height < 16) return fail("WIDTH and HEIGHT must be at least 16");
    dv::setLogSink([](const std::string& line) { loggedLines().push_back(line); });
    std::error_code error;
    const fs::path work = fs::temp_directory_path() / ("dravolin-web-plan-" + std::to_string(::getpid()));
    fs::remove_all(work, error);
    fs::create_directories(work, error);

    std::string text;
    if (mode == "win1") {
        Plan plan(assets, (work / "settings").string() + "/", width, height);
        if (!plan.ok()) return fail("the engine did not start");
        plan.frames(5, "level selection");
        plan.tap(plan.levelItem(1), "level 1");
        plan.frames(kFadeFrames, "fade");
        if (plan.match() == nullptr) return fail("level 1 did not open");
        if (!plan.playMoves(200)) return fail("the level-1 match did not end");
        plan.frames(kOverlayFrames, "overlay");
        if (GameManager::getInstance()->getHighestLevel() < 2) return fail("the level-1 match was not won");
        plan.tap(plan.shareButton(), "share");
        plan.frames(70, "share");
        text = plan.json(mode);
    } else if (mode == "keys1" || mode == "mirror1") {
        std::string problem;
        text = playByKeysOrMirror(assets, (work / "settings").string() + "/", width, height, mode, problem);
        if (!problem.empty()) return fail(problem);
    } else if (mode == "level4") {
        if (argc < 7) return fail("level4 needs SETTINGS_OUT");
        const fs::path settings = argv[6];
        fs::remove_all(settings, error);
        {
            Plan seed(assets, settings.string() + "/", width, height);
            auto* store = dv::UserDefault::getInstance();
            store->setIntegerForKey("bestlevel", 4);
            store->setIntegerForKey("bestscore", 40);
            store->setBoolForKey("runatfirsttime", false);
            if (!store->flush()) return fail("cannot save the level-4 settings: " + store->lastSaveProblem());
        }
        fs::copy(settings, work / "settings4", fs::copy_options::recursive, error);
        loggedLines().clear();  // the level-4 match's lines only
        Plan plan(assets, (work / "settings4").string() + "/", width, height);
        if (!plan.ok()) return fail("the engine did not start");
        plan.frames(5, "level selection");
        plan.tap(plan.levelItem(4), "level 4");
        plan.frames(kFadeFrames, "fade");
        if (plan.match() == nullptr) return fail("level 4 did not open");
        plan.playMoves(8);
        text = plan.json(mode);
    } else {
        return fail("unknown mode " + mode);
    }
    fs::remove_all(work, error);
    if (!writeText(out, text)) return fail("cannot write " + out.string());
    return 0;
}
