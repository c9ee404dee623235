/*
 * Frames one match: the board layer plays it, and this scene shows the map, the score bar, the
 * buttons and the final overlay around it. The board reports through the callbacks of matchEvents,
 * and the handlers look up the labels and the map by name, so a part that could not be created is
 * simply skipped. init builds in a fixed order, as the later steps extend or fill nodes made by
 * the earlier ones. Every way out first takes the leaving flag, so only one succeeds; quitting
 * clears the stored match and runs wayBack before the pop, while replay and next swap in a new
 * scene with the same wayBack.
 */
#include "Scenes/MainScene.h"

#include <algorithm>
#include <cstdio>

#include "AdmobHelper.h"
#include "GameGridController.h"
#include "GameManager.h"
#include "Layers/GameOverLayer.h"
#include "Layers/MainGameLayer.h"
#include "Layers/MiniMapLayer.h"
#include "SoundManager.h"
#include "dv/Action.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"
#include "game/GameOptions.h"

namespace {

constexpr const char* kFont = "defaultfont.fnt";
constexpr const char* kSheetPlist = "img_char_frame_sheet.plist";
constexpr const char* kSheetPicture = "img_char_frame_sheet.png";
constexpr int kBatchCapacity = 29;
constexpr dv::Color4B kScoreBarColor{166, 166, 166, 255};
constexpr float kScoreBarHeight = 100.0f;
constexpr float kQuitFontSize = 40.0f;
constexpr int kQuitMenuTag = 999;
constexpr float kQuitLeftMargin = 10.0f;
constexpr dv::Vec2 kBlackIconOffset{160.0f, 0.0f};
constexpr dv::Vec2 kCountOffset{30.0f, -5.0f};
constexpr float kCountScale = 0.7f;
constexpr float kGainLabelScale = 0.5f;
constexpr float kGainFadeSeconds = 1.0f;
// A full-screen ad is due whenever the play count for ads is a multiple of this: at 4 and 8, but
// not at 5.
constexpr int kFullAdEvery = 4;
constexpr float kBarButtonGap = 24.0f;  // between the top bar's text buttons
constexpr dv::Color3B kTipColor{0, 107, 0};
constexpr float kTipScale = 0.5f;
constexpr float kTipDrop = 160.0f;  // from the screen's top
constexpr float kTurnScale = 0.45f;
constexpr float kTurnX = 195.0f;
constexpr float kTurnDrop = 28.0f;  // under the bar: from its lower edge to the line's centre
constexpr int kTipLevel = 2;        // the first level whose board starts empty

// The format must take exactly one int. 24 bytes are ample for the formats used here, a sign or
// two and the digits.
std::string formatNumber(const char* format, int value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Anchored at the middle of its left edge, so a count that grows from 9 to 10 extends to the
// right, away from the icon beside it.
dv::Ptr<dv::Label> makeCountLabel(const dv::Vec2& position) {
    auto label = dv::Label::createWithBMFont(kFont, "0", dv::TextHAlignment::LEFT, 0);
    if (!label) return nullptr;
    label->setAnchorPoint(dv::Vec2(0.0f, 0.5f));
    label->setScale(kCountScale);
    label->setColor(dv::Color3B::black());
    label->setPosition(position);
    return label;
}

}  // namespace

dv::Ptr<MainScene> MainScene::create(WayBack wayBack, std::optional<MatchState> resume) {
    auto scene = dv::make<MainScene>();
    // Both members have to be set before init, which takes the match to resume out of resumeFrom.
    scene->wayBack = std::move(wayBack);
    scene->resumeFrom = std::move(resume);
    if (!scene->init()) return nullptr;
    return scene;
}

// Finds the match through the director, so it can be called without holding a scene. True means
// that a board was there and was asked to save, not that the store accepted it.
bool MainScene::saveRunningMatch() {
    auto* scene = dynamic_cast<MainScene*>(dv::Director::getInstance()->getRunningScene());
    if (scene == nullptr || scene->mainGameLayer == nullptr) return false;
    scene->mainGameLayer->saveMatch();
    return true;
}

// Passes a copy of wayBack on, so the new match returns to the same place as this one. No match to
// resume is given, so the board starts afresh on the level GameManager has selected.
void MainScene::replayCurrentLevel() {
    if (auto next = MainScene::create(wayBack)) replaceToNewScene(next);
}

// The children hold `this` only while they are children of the scene: the scene outlives
// every call they make.
MatchEvents MainScene::matchEvents() {
    MatchEvents events;
    events.hit = [this](int index, int count) { hitAtIndex(index, count); };
    events.scores = [this](int white, int black) { updateScores(white, black); };
    events.gameOver = [this](bool won, int score, int level) { showGameOverLayer(won, score, level); };
    // Leaving from within the board takes the same path as the Quit button, including its sound
    // and its guard.
    events.leave = [this] { doNothingResetCallback(nullptr); };
    events.firstPiecePlaced = [this] { hidePlacementTip(); };
    events.turn = [this](bool whiteToMove) { showTurn(whiteToMove); };
    events.restored = [this] { showRestoredMatch(); };
    return events;
}

// Replay and next leave the scene only when no other way out (Quit, the back key) has
// been taken in the same frame.
OverlayActions MainScene::overlayActions() {
    OverlayActions actions;
    actions.replay = [this] {
        if (beginLeaving()) replayCurrentLevel();
    };
    actions.next = [this] {
        // The guard comes before the level is advanced: a second press in the same frame would
        // otherwise skip a level.
        if (!beginLeaving()) return;
        GameManager::getInstance()->comeToNextLevel();
        replayCurrentLevel();
    };
    actions.share = [this] { captureScreen(); };
    return actions;
}

MainScene::~MainScene() = default;

void MainScene::update(float) {}

bool MainScene::init() {
    if (!BaseScene::init()) return false;

    std::optional<MatchState> resume = std::move(resumeFrom);
    // Moving from an optional leaves it holding a value, so it is emptied explicitly; the scene
    // must not seem to have a match still waiting to be resumed.
    resumeFrom.reset();
    const bool resumed = resume.has_value();
    if (auto layer = MainGameLayer::create(matchEvents(), nullptr, std::move(resume))) {
        mainGameLayer = layer.get();
        addChild(layer);
    }

    // The gain label goes to the centre of the map, or to the middle of the screen when there is
    // no map.
    dv::Vec2 gainPoint(halfVisibleWidth, halfVisibleHeight);
    // The map shows the board the board layer plays on.
    if (auto map = MiniMapLayer::create(mainGameLayer != nullptr ? mainGameLayer->getGrid() : nullptr)) {
        addChild(map, 0, "maplayer");
        gainPoint = map->getCenterMap();
    }
    // A resumed match shows the marker where the computer last struck, as it stood.
    if (resumed) showMarkerAsPlayed();

    if (auto gain = dv::Label::createWithBMFont(kFont, formatNumber("-%d", 0), dv::TextHAlignment::LEFT, 0)) {
        gain->setPosition(gainPoint);
        gain->setScale(kGainLabelScale);
        gain->setColor(dv::Color3B::black());
        addChild(gain, 0, "blinktext");
        // Invisible until the first gain; hitAtIndex replaces the text before it shows the label.
        gain->setOpacity(0);
    }

    if (auto bar = dv::LayerColor::create(kScoreBarColor, visibleWidth, kScoreBarHeight)) {
        addChild(bar);
        bar->setPosition(0, visibleHeight - kScoreBarHeight);
        // The bar is drawn over the board: it takes (swallows) every touch that begins on
        // it, so the board never acts on a cell hidden beneath, and the wheel steps over it,
        // so the board does not zoom under it. The Quit button, drawn above the bar, still
        // gets its touches first.
        dv::LayerColor* barNode = bar.get();
        // Tests the point in the bar's own coordinates, with the edges included. Touch and wheel
        // share this test, so both treat the same area as covered: on a screen 960 high, y from
        // 860 to 960.
        auto covers = [barNode](dv::Vec2 scenePoint) {
            const dv::Vec2 local = barNode->convertToNodeSpace(scenePoint);
            const dv::Size size = barNode->getContentSize();
            return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
        };
        auto touches = dv::EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        touches->onTouchBegan = [covers](dv::Touch* touch, dv::Event*) { return covers(touch->getLocation()); };
        auto wheel = dv::EventListenerMouseWheel::create();
        wheel->setSwallowWheel(true);
        wheel->covers = covers;
        auto* dispatcher = dv::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, barNode);
        dispatcher->addEventListenerWithSceneGraphPriority(wheel, barNode);
    }

    // setupMenu goes first, because setupOptionsView looks up the Quit menu and the focus group it
    // creates and adds its buttons to them.
    setupMenu();
    setupOptionsView();

    // Has to follow setupMenu: updateScores finds the count labels by name, and a report made
    // before they exist would be lost.
    if (mainGameLayer != nullptr) mainGameLayer->forceUpdateScores();

    AdmobHelper::hideAd();
    GameManager* manager = GameManager::getInstance();
    // Counted for every match scene, so a replay or the next level counts as well as a match
    // opened from the level selection.
    manager->increasePlayCount();
    if (manager->getPlayCountForAd() % kFullAdEvery == 0) AdmobHelper::showFullAd();
    return true;
}

void MainScene::setupMenu() {
    const float cx = halfVisibleWidth;
    const float top = visibleHeight;

    dv::MenuItemFont::setFontSize(kQuitFontSize);
    // The keyboard's order: the board's cursor, then Quit.
    auto group = dv::FocusGroup::create();
    if (group && mainGameLayer != nullptr) group->addTarget("board", mainGameLayer->focusTarget());
    if (auto quit = dv::MenuItemFont::create("Quit", [this](dv::Ref* sender) { doNothingResetCallback(sender); })) {
        if (group) group->addItem(quit.get(), "quit", "Quit");
        quit->setColor(dv::Color3B::black());
        const float b = quit->getBoundingBox().size.width;
        // The menu stands at cx, so cx is taken off again here. With cx 320 and a button 80 wide
        // the item sits at -270, which is 50 on the screen, and its left edge keeps the margin of
        // 10.
        quit->setPosition(kQuitLeftMargin - cx + b / 2, 0);
        if (auto menu = dv::Menu::createWithArray({quit})) {
            menu->setTag(kQuitMenuTag);
            menu->setPosition(cx, top - 50);
            addChild(menu, 1);
        }
    }
    if (group) addChild(group, 1, "focus");

    // Without the sheet (logged once by the frame cache) the bar shows its counts only.
    const bool sheet = dv::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetPlist);
    // 50 below the top is the middle of the bar, which is 100 high.
    const dv::Vec2 whitePosition(cx, top - 50);
    const dv::Vec2 blackPosition = whitePosition + kBlackIconOffset;
    if (auto batch = sheet ? dv::SpriteBatchNode::create(kSheetPicture, kBatchCapacity) : nullptr) {
        addChild(batch);
        if (auto white = dv::Sprite::createWithSpriteFrameName("white")) {
            batch->addChild(white);
            white->setPosition(whitePosition);
        }
        if (auto black = dv::Sprite::createWithSpriteFrameName("black")) {
            batch->addChild(black);
            black->setPosition(blackPosition);
        }
    }

    if (auto whiteCount = makeCountLabel(whitePosition + kCountOffset)) {
        addChild(whiteCount, 0, "whitescore");
        whiteCount->setAlignment(dv::TextHAlignment::LEFT);
        // Both counts in one line for a screen reader: "White 3, black 5".
        whiteCount->setAccessible([this](std::vector<dv::AccessibleNode>& out) {
            // Both labels are looked up when the text is asked for, not captured: the black one
            // does not exist yet when this callback is set, and the counts change during the
            // match.
            auto* white = getChildByName<dv::Label>("whitescore");
            auto* black = getChildByName<dv::Label>("blackscore");
            if (white == nullptr || black == nullptr) return;
            out.push_back(
                dv::AccessibleNode::text("scores", "White " + white->getString() + ", black " + black->getString()));
        });
    }
    if (auto blackCount = makeCountLabel(blackPosition + kCountOffset)) {
        addChild(blackCount, 0, "blackscore");
        blackCount->setAlignment(dv::TextHAlignment::LEFT);
    }
}

// Adds what the options of this match ask for. The options come from the board layer, so without
// one there is nothing to add.
void MainScene::setupOptionsView() {
    if (mainGameLayer == nullptr) return;
    const GameOptions& o = mainGameLayer->getMatchOptions();
    const float top = visibleHeight;
    GameGridController* grid = mainGameLayer->getGrid();

    // The tip needs all three: the right level, a player who has not had it yet, and a board
    // without any step played. A resumed match that is already under way therefore does not show
    // it.
    if (GameManager::getInstance()->getLevel() == kTipLevel && !options::current().levelTwoTipShown &&
        grid->getCountStep() == 0) {
        if (auto tip = dv::Label::createWithBMFont(kFont, kPlacementTip, dv::TextHAlignment::CENTER, 0)) {
            tip->setScale(kTipScale);
            tip->setColor(kTipColor);
            tip->setPosition(halfVisibleWidth, top - kTipDrop);
            addChild(tip, 1, "placementtip");
        }
    }

    // Undo, then Hint, beside Quit, in the Quit button's menu, and after it in the keyboard's order.
    auto* menu = dynamic_cast<dv::Menu*>(getChildByTag(kQuitMenuTag));
    auto* group = getChildByName<dv::FocusGroup>("focus");
    auto addBarButton = [this, menu, group](const char* text, const char* id,
                                            void (MainScene::*press)()) -> dv::MenuItem* {
        if (menu == nullptr) return nullptr;
        // Works in the menu's coordinates, whose origin is the middle of the screen, and looks for
        // the rightmost edge taken so far. With a half width of 320 and Quit 80 wide, that edge is
        // -230; an Undo 90 wide is then centred at -230 + 24 + 45 = -161.
        float right = -halfVisibleWidth + kQuitLeftMargin;
        for (const auto& child : menu->getChildren()) right = std::max(right, child->getBoundingBox().getMaxX());
        // The font size is a setting shared by all font items, so it is put back after the button
        // is made.
        const float previous = dv::MenuItemFont::getFontSize();
        dv::MenuItemFont::setFontSize(kQuitFontSize);
        auto item = dv::MenuItemFont::create(text, [this, press](dv::Ref*) { (this->*press)(); });
        dv::MenuItemFont::setFontSize(previous);
        if (!item) return nullptr;
        item->setColor(dv::Color3B::black());
        item->setPosition(right + kBarButtonGap + item->getBoundingBox().size.width / 2, 0);
        menu->addChild(item);
        if (group) group->addItem(item.get(), id, text);
        return item.get();
    };
    // The order of the calls is the order on the bar, since each button is placed after those
    // already in the menu.
    if (o.undo) undoItem = addBarButton("Undo", "undo", &MainScene::onUndoButton);
    if (o.hint) hintItem = addBarButton("Hint", "hint", &MainScene::onHintButton);

    if (o.twoPlayers) {
        if (auto turn = dv::Label::createWithBMFont(kFont, "", dv::TextHAlignment::CENTER, 0)) {
            turn->setScale(kTurnScale);
            turn->setColor(dv::Color3B::black());
            // In the bar beside Quit; under the bar when Undo or Hint take that place.
            if (undoItem != nullptr || hintItem != nullptr) {
                turn->setPosition(halfVisibleWidth, top - kScoreBarHeight - kTurnDrop);
            } else {
                turn->setPosition(kTurnX, top - 50);
            }
            addChild(turn, 1, "turntext");
        }
        // The label was created empty, so it gets its first text here. Only the SecondPlayer phase
        // means that black is to move; every other phase reads as white's turn.
        showTurn(mainGameLayer->getPhase() != MatchPhase::SecondPlayer);
    }
}

void MainScene::showMarkerAsPlayed() {
    auto* map = getChildByName<MiniMapLayer>("maplayer");
    const GameGridController* board = mainGameLayer != nullptr ? mainGameLayer->getGrid() : nullptr;
    if (map == nullptr || board == nullptr) return;
    // lastAIMove is read only behind this test. When the computer has not answered yet, the marker
    // is hidden so that it does not point at a strike that is not part of the match.
    if (board->computerHasAnswered()) {
        map->showHitAt(board->lastAIMove->toIndex);
    } else {
        map->hideHit();
    }
}

void MainScene::showRestoredMatch() {
    showMarkerAsPlayed();
    if (auto* gain = getChildByName<dv::Label>("blinktext")) {
        // The fade is stopped before the label is hidden; a fade still running would set the
        // opacity again in the next frame. This way no gain from before the restore stays on the
        // screen.
        gain->stopAllActions();
        gain->setOpacity(0);
    }
    if (mainGameLayer != nullptr) showTurn(mainGameLayer->getPhase() != MatchPhase::SecondPlayer);
}

void MainScene::onUndoButton() {
    dv::log("onUndoMenu");
    SoundManager::getInstance()->tabSound();
    if (mainGameLayer != nullptr) mainGameLayer->undo();
}

void MainScene::onHintButton() {
    dv::log("onHintMenu");
    SoundManager::getInstance()->tabSound();
    if (mainGameLayer != nullptr) mainGameLayer->showHint();
}

// The shown flag is written only when the tip was really on the screen. The current options are
// copied and changed in one field, so the other settings survive; once the tip is removed, further
// calls do nothing.
void MainScene::hidePlacementTip() {
    if (auto* tip = getChildByName("placementtip")) {
        tip->removeFromParent();
        GameOptions o = options::current();
        o.levelTwoTipShown = true;
        options::change(o);
    }
}

// The label exists only in a match for two players, so in other matches a turn report has no
// effect.
void MainScene::showTurn(bool whiteToMove) {
    if (auto* turn = getChildByName<dv::Label>("turntext"))
        turn->setString(whiteToMove ? "White's turn" : "Black's turn");
}

void MainScene::hitAtIndex(int index, int count) {
    if (auto* map = getChildByName<MiniMapLayer>("maplayer")) map->hitAtIndex(index);
    // The marker moves for every hit, but a hit that gained nothing leaves the gain label alone.
    if (count <= 0) return;
    auto* gain = getChildByName<dv::Label>("blinktext");
    if (gain == nullptr) return;
    // A new gain restarts the label: a fade still running from the last one is dropped.
    gain->stopAllActions();
    // The last fade ended at 0, so the label has to be made opaque again before the new one
    // starts. A gain of 3 shows as "+3" and fades within a second.
    gain->setOpacity(255);
    gain->setString(formatNumber("+%d", count));
    gain->runAction(dv::FadeOut::create(kGainFadeSeconds));
}

void MainScene::updateScores(int white, int black) {
    if (auto* label = getChildByName<dv::Label>("whitescore")) label->setString(formatNumber("%d", white));
    if (auto* label = getChildByName<dv::Label>("blackscore")) label->setString(formatNumber("%d", black));
}

void MainScene::showGameOverLayer(bool won, int score, int level) {
    OverlayRecord record;
    if (mainGameLayer != nullptr) {
        record.record = mainGameLayer->recordsResult();
        // With two players the winner is named by colour from the final counts, the player's
        // pieces being white and the computer's black: 20 to 16 gives "White Wins", 18 each gives
        // "Draw". Otherwise the title is left at its default.
        if (mainGameLayer->getMatchOptions().twoPlayers) {
            const PieceCounts counts = mainGameLayer->getGrid()->countItems();
            record.title = counts[cell::kPlayer] > counts[cell::kComputer]   ? "White Wins"
                           : counts[cell::kComputer] > counts[cell::kPlayer] ? "Black Wins"
                                                                             : "Draw";
        }
    }
    if (auto* turn = getChildByName("turntext")) turn->setVisible(false);
    auto overlay = GameOverLayer::init(won, score, level, overlayActions(), record);
    if (!overlay) return;
    addChild(overlay, 0);
    overlay->startAction();
}

// A latch that is never released: the first caller gets true and may leave, and every later one
// gets false.
bool MainScene::beginLeaving() {
    if (leaving) return false;
    leaving = true;
    return true;
}

// Despite its name this is the Quit action. The flag is tested before the sound, so a second press
// stays silent, and it is taken only in leaveWithoutSound.
void MainScene::doNothingResetCallback(dv::Ref*) {
    if (leaving) return;
    SoundManager::getInstance()->tabSound();
    leaveWithoutSound();
}

void MainScene::leaveWithoutSound() {
    // The way back is tested first, so that a scene without one does not use up its leaving flag.
    if (!wayBack || !beginLeaving()) return;
    // Cleared before going back, or openLevel would find the abandoned match and continue it.
    // wayBack then runs ahead of the pop, so the level grid is already rebuilt when it comes into
    // view.
    GameManager::matchStore().clear();  // a failure is logged by the store
    wayBack();
    dv::Director::getInstance()->popScene();
}
