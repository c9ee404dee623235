/*
 * Builds the whole match-end overlay in the constructor, with each visible element at opacity 0
 * and under a node name. startAction then sets off a chain, willAppearLayer, willShowButtonBg and
 * willShowButton, in which each step looks its elements up by name and queues the next one through
 * delayedCall. An element whose picture or font could not be created is simply left out, so the
 * lookups and button pointers are tested for null. Constructing is not neutral: a recorded win is
 * written to GameManager at the very end, after the old progress has been read for the best score
 * and the next button. The button handlers afterwards call the helpers or the OverlayActions.
 */
#include "Layers/GameOverLayer.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "GameCenterHelper.h"
#include "GameManager.h"
#include "SoundManager.h"
#include "dv/Action.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"

namespace {

constexpr const char* kFont = "defaultfont.fnt";
constexpr dv::Color3B kTitleColor{0, 107, 0};
constexpr float kTitleScale = 1.4f;
constexpr float kScoreScale = 0.8f;
constexpr float kYearScale = 2.0f;
constexpr float kNextScale = 0.9f;
constexpr float kBgSlide = 40.0f;
constexpr uint8_t kDimmedOpacity = 128;
constexpr float kShareLockSeconds = 1.0f;
constexpr float kNoRecordScale = 0.5f;

// The one picture serves as both images of the item, so a pressed button looks the same as an idle
// one. Null comes back when the item cannot be created, and the callers must allow for that.
dv::Ptr<dv::MenuItem> makeButton(const char* picture, const dv::Vec2& position, dv::MenuItem::Callback cb) {
    auto item = dv::MenuItemImage::create(picture, picture, std::move(cb));
    if (item) item->setPosition(position);
    return item;
}

// `step` after `delay`; the appearance steps put it into the combined action of the title
// or the background, or run it on the overlay itself when that element is missing, so the
// appearance never stalls on a missing picture.
// The text a screen reader reads for `node`.
void readAs(dv::Node* node, const char* id, std::string text) {
    // The text moves into the callback because it is read long after this call has returned. The
    // id is kept as a bare pointer, so it has to be a string literal or live as long as the node.
    node->setAccessible([id, text = std::move(text)](std::vector<dv::AccessibleNode>& out) {
        out.push_back(dv::AccessibleNode::text(id, text));
    });
}

dv::Ptr<dv::FiniteTimeAction> delayedCall(float delay, std::function<void()> step) {
    return dv::Sequence::create({dv::DelayTime::create(delay), dv::CallFunc::create(std::move(step))});
}

}  // namespace

dv::Ptr<GameOverLayer> GameOverLayer::init(bool won, int score, int level, OverlayActions actions,
                                           OverlayRecord record) {
    return dv::make<GameOverLayer>(won, score, level, std::move(actions), std::move(record));
}

// Positions are worked out from the centre (cx, cy). The background comes before the logo and the
// year because both are placed by its size; without the background that size stays zero and they
// gather around its centre. The level argument is not used.
GameOverLayer::GameOverLayer(bool won, int score, int /*level*/, OverlayActions overlayActions, OverlayRecord record)
    : actions(std::move(overlayActions)) {
    const float cx = halfVisibleWidth;
    const float cy = halfVisibleHeight;
    GameManager* manager = GameManager::getInstance();
    // A given title wins over the result. With no title given, won alone decides, so every result
    // other than a win reads "You Lose".
    const std::string titleText = !record.title.empty() ? record.title : (won ? "You Win" : "You Lose");

    if (auto title = dv::Label::createWithBMFont(kFont, titleText, dv::TextHAlignment::CENTER, 0)) {
        readAs(title.get(), "result", titleText);
        title->setScale(kTitleScale);
        title->setColor(kTitleColor);
        // Starts at the top edge of the visible area; willAppearLayer drops it to 250 above the
        // centre.
        title->setPosition(cx, visibleHeight);
        title->setOpacity(0);
        addChild(title, 0, "text_gameover");
    }

    // Starts kBgSlide left of the centre, and willShowButtonBg moves it right by the same amount.
    // With cx at 320 it starts at 280 and ends at 320, so both places must use the one constant.
    const dv::Vec2 bgPosition(cx - kBgSlide, cy);
    dv::Size bgSize;
    if (auto bg = dv::Sprite::create("gameover_button_bg.png")) {
        bg->setPosition(bgPosition);
        bg->setOpacity(0);
        bgSize = bg->getBoundingBox().size;
        addChild(bg, 0, "button_bg");
    }

    if (auto logo = dv::Sprite::create("img_small_logo.png")) {
        const float logoWidth = logo->getBoundingBox().size.width;
        // Lines the logo's left edge up with the background's left edge as it stands now, before
        // the slide, with the logo's middle on the top edge. With cx 320, a background 400 wide
        // and a logo 60 wide, x is 280 - 200 + 30 = 110. The logo itself never slides.
        logo->setPosition(bgPosition.x - bgSize.width / 2 + logoWidth / 2, bgPosition.y + bgSize.height / 2);
        logo->setOpacity(0);
        addChild(logo, 0, "smalllogo");
    }

    if (auto year = dv::Sprite::create("img_year2018.png")) {
        // Scaled before it is measured, so that yearHeight is the height as shown and the badge
        // hangs right below the background.
        year->setScale(kYearScale);
        const float yearHeight = year->getBoundingBox().size.height;
        year->setPosition(cx, bgPosition.y - bgSize.height / 2 - yearHeight / 2);
        year->setOpacity(0);
        addChild(year, 0, "text_year");
    }

    if (!record.record) addNoRecordNote();

    // The stored best is raised only at the end of the constructor, so this match's score has to
    // be compared by hand. With a stored best of 30, a recorded win with 42 shows 42 and one with
    // 25 shows 30; a loss or an unrecorded win with 42 still shows 30.
    int shownBest = manager->getHighestScore();
    if (won && record.record && score > shownBest) shownBest = score;
    char bestText[40];
    std::snprintf(bestText, sizeof bestText, "Best Score %d", shownBest);
    if (auto best = dv::Label::createWithBMFont(kFont, bestText, dv::TextHAlignment::LEFT, 0)) {
        best->setPosition(cx, cy + 100);
        best->setScale(kScoreScale);
        best->setOpacity(0);
        readAs(best.get(), "best-score", bestText);
        addChild(best, 0, "score_text");
    }

    auto highScore = makeButton("btn_hight_score.png", {cx - 140, cy + 16}, [this](dv::Ref* s) { onHighScoreMenu(s); });
    auto rate = makeButton("btn_rate.png", {cx + 140, cy + 16}, [this](dv::Ref* s) { onRateMenu(s); });
    auto share = makeButton("btn_share.png", {cx, cy + 16}, [this](dv::Ref* s) { onShareMenu(s); });
    auto replay = makeButton("btn_replay.png", {cx - 90, cy - 90}, [this](dv::Ref* s) { onReplayMenu(s); });

    // Asked before this match's own level-up below.
    nextEnabled = (won && record.record) || manager->passedCurrentLevel();
    // A locked button keeps its callback and differs only in its picture; onNextMenu is what turns
    // the tap away.
    auto next = makeButton(nextEnabled ? "btn_next.png" : "btn_next_disable.png", {cx + 90, cy - 90},
                           [this](dv::Ref* s) { onNextMenu(s); });
    if (next) next->setScale(kNextScale);

    // Buttons that could not be created are dropped here, so the menu gets no null entries.
    std::vector<dv::Ptr<dv::MenuItem>> buttons;
    for (auto& button : {next, replay, highScore, rate, share}) {
        if (button) buttons.push_back(button);
    }
    if (auto menu = dv::Menu::createWithArray(buttons)) {
        // At the origin, the positions given to the buttons count as positions in the layer. The
        // buttons get no opacity of their own; the menu is faded as one.
        menu->setPosition(0, 0);
        menu->setOpacity(0);
        addChild(menu, 0, "menu");
    }

    // The order must match the ids and names in addFocusOrder, which are paired by position.
    // Missing buttons are passed on as null to keep the others in their places.
    addFocusOrder({highScore.get(), share.get(), rate.get(), replay.get(), next.get()});

    if (won && record.record) {  // without a record: no unlock, no best score
        manager->levelUpAuto();
        startUpdateBestScore(score);
    }
}

void GameOverLayer::addNoRecordNote() {
    if (auto note = dv::Label::createWithBMFont(kFont, kNoRecordText, dv::TextHAlignment::CENTER, 0)) {
        // Sits between the best score at 100 above the centre and the title's final place at 250
        // above it.
        note->setPosition(halfVisibleWidth, halfVisibleHeight + 160);
        note->setScale(kNoRecordScale);
        note->setColor(kTitleColor);
        note->setOpacity(0);
        addChild(note, 0, "no_record_text");
        readAs(note.get(), "no-record", kNoRecordText);
    }
}

// The keyboard's order: the upper row left to right, then the lower one.
void GameOverLayer::addFocusOrder(const std::vector<dv::MenuItem*>& upperThenLower) {
    auto group = dv::FocusGroup::create();
    // The two arrays below have five entries and are indexed by the loop, so another number of
    // buttons would read past them.
    if (!group || upperThenLower.size() != 5) return;
    const char* ids[] = {"overlay-leaderboard", "overlay-share", "overlay-rate", "overlay-replay", "overlay-next"};
    const char* names[] = {"Leaderboard", "Share", "Rate Dravolin", "Replay",
                           nextEnabled ? "Next level" : "Next level, locked"};
    for (size_t i = 0; i < upperThenLower.size(); ++i) group->addItem(upperThenLower[i], ids[i], names[i]);
    addChild(group, 1, "focus");
}

void GameOverLayer::startUpdateBestScore(int score) {
    // What is submitted is the value setHighestScore returns, not the score of this match, and
    // zero or less is not sent.
    const int best = GameManager::getInstance()->setHighestScore(score);
    if (best > 0) GameCenterHelper::submitScore(best);
}

// Each step starts 0.2 s after the one before: the title fades from 0.2 to 1.0 s, the background
// from 0.4 to 1.2 s and the buttons from 0.6 to 0.9 s.
void GameOverLayer::startAction() {
    runAction(delayedCall(0.2f, [this] { willAppearLayer(); }));
}

void GameOverLayer::willAppearLayer() {
    // Built before the lookup because exactly one of the two branches below runs it. Inside the
    // Spawn it counts beside the title's movement, so the background does not wait for the 0.8 s
    // to end.
    auto next = delayedCall(0.2f, [this] { willShowButtonBg(); });
    auto* title = getChildByName("text_gameover");
    if (title == nullptr) {
        runAction(next);
        return;
    }
    title->runAction(dv::Spawn::create({
        dv::EaseElasticOut::create(dv::MoveTo::create(0.8f, {halfVisibleWidth, halfVisibleHeight + 250}), 0.4f),
        dv::FadeIn::create(0.8f),
        next,
    }));
}

void GameOverLayer::willShowButtonBg() {
    // A missing logo or year is just skipped, whereas a missing background still has to pass the
    // chain on, which the else branch does.
    if (auto* logo = getChildByName("smalllogo")) logo->runAction(dv::FadeIn::create(0.8f));
    auto next = delayedCall(0.2f, [this] { willShowButton(); });
    if (auto* bg = getChildByName("button_bg")) {
        bg->runAction(dv::Spawn::create({
            dv::EaseElasticOut::create(dv::MoveBy::create(0.5f, {kBgSlide, 0}), 0.5f),
            dv::FadeIn::create(0.8f),
            next,
        }));
    } else {
        runAction(next);
    }
    if (auto* year = getChildByName("text_year")) year->runAction(dv::FadeIn::create(0.8f));
}

void GameOverLayer::willShowButton() {
    if (auto* menu = getChildByName("menu")) menu->runAction(dv::FadeIn::create(0.3f));
    if (auto* best = getChildByName("score_text")) best->runAction(dv::FadeIn::create(0.3f));
    // Exists only when the match was not recorded.
    if (auto* note = getChildByName("no_record_text")) note->runAction(dv::FadeIn::create(0.3f));
}

void GameOverLayer::onHighScoreMenu(dv::Ref*) {
    dv::log("onHighScoreMenu");
    SoundManager::getInstance()->tabSound();
    GameCenterHelper::showLeaderBoard();
}

void GameOverLayer::onReplayMenu(dv::Ref*) {
    dv::log("onReplayMenu");
    SoundManager::getInstance()->tabSound();
    // Calling an empty std::function throws, hence the test. The call comes last because it may
    // leave the scene.
    if (actions.replay) actions.replay();
}

void GameOverLayer::onNextMenu(dv::Ref*) {
    dv::log("onNextMenu");
    // Comes before the sound, so a locked button stays silent.
    if (!nextEnabled) return;
    SoundManager::getInstance()->tabSound();
    if (actions.next) actions.next();
}

void GameOverLayer::onRateMenu(dv::Ref*) {
    dv::log("onRateMenu");
    SoundManager::getInstance()->tabSound();
    GameCenterHelper::openRatePage();
}

void GameOverLayer::onShareMenu(dv::Ref* sender) {
    dv::log("onShareMenu");
    SoundManager::getInstance()->tabSound();
    if (actions.share) actions.share();
    // From here on the button is locked for kShareLockSeconds, so that quick repeated taps do not
    // share again. A sender that is null or no menu item gets no lock.
    auto* button = dynamic_cast<dv::MenuItem*>(sender);
    if (button == nullptr) return;
    button->setOpacity(kDimmedOpacity);
    button->setEnabled(false);
    // Keeps the button alive until the delayed call has run; a plain pointer could dangle by then.
    dv::Ptr<dv::MenuItem> held(button);
    runAction(delayedCall(kShareLockSeconds, [this, held] { resetMenuBtn(held.get()); }));
}

void GameOverLayer::resetMenuBtn(dv::Ref* sender) {
    auto* button = dynamic_cast<dv::MenuItem*>(sender);
    if (button == nullptr) return;
    button->setOpacity(255);
    button->setEnabled(true);
}
