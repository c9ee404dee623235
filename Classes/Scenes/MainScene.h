// MainScene.h — the scene in which one match is played.
//
// Hosts the board layer, the mini map ("maplayer"), the gain label ("blinktext"), the grey
// score bar with a piece icon and a count per side ("whitescore", "blackscore"), and the
// "Quit" button (menu tag 999, z 1, so it stays above the game-over overlay). The scene
// hands the board layer its MatchEvents (hitAtIndex, updateScores, showGameOverLayer,
// doNothingResetCallback) and the overlay its OverlayActions (replay, next, share):
// neither child knows this class. captureScreen renders the scene for sharing.
//
// With the match's options (GameOptions.h): "Undo" and "Hint" beside Quit when they are
// on, after Quit in the keyboard's order ("undo", "hint"); with two players, "White's
// turn" / "Black's turn" in the score bar (under it when Undo or Hint are in the bar) and
// the result overlay titled by the winning colour. Either way a match with help is shown as
// such by the overlay (GameOverLayer's OverlayRecord). On the first level-2 board a player
// sees, one line under the bar, "Tap a cell to place your first piece" ("placementtip"),
// until the first piece is placed; from then on options.txt remembers it.
//
// The way back is given by whoever opens the match (the level selection): Quit runs it
// and then pops the scene; a replayed or next match inherits it. Without one, Quit
// stays where it is. Quit and the back key clear the saved match (GameManager::matchStore)
// as they leave; `resume` opens the scene on a saved match instead of a new one.
//
//   levels->moveToNewScene(MainScene::create([levels] { levels->reloadLevelList(); }));
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "MatchState.h"

#include "Scenes/BaseScene.h"

class MainGameLayer;
namespace dv {
class MenuItem;
}
struct MatchEvents;
struct OverlayActions;

class MainScene : public BaseScene {
public:
    // Run before the match scene pops itself, to refresh the scene it returns to.
    using WayBack = std::function<void()>;

    static dv::Ptr<MainScene> create(WayBack wayBack = {}, std::optional<MatchState> resume = std::nullopt);
    // Saves the match of the running match scene now, if one is being played (a page that
    // is hidden or closed). False when no match scene runs.
    static bool saveRunningMatch();
    MainScene() = default;
    ~MainScene() override;

    bool init() override;
    void update(float dt) override;  // nothing per frame: all timing is done by actions

    void setupMenu();

    // After each computer move: blinks the mini-map marker at `index` and, when `count` is
    // positive, shows "+count" on the gain label fading out over 1.0 s.
    void hitAtIndex(int index, int count);
    // Shows the piece counts as plain decimal numbers.
    void updateScores(int white, int black);
    // Puts the game-over overlay over the board and starts its appearance.
    void showGameOverLayer(bool won, int score, int level);
    // Quit (the button, and the back key through the board layer): tap sound, run the way
    // back and pop. `sender` is ignored and may be null. Without a way back nothing leaves.
    void doNothingResetCallback(dv::Ref* sender);
    // Quit without its tap sound: the match is left the way Quit leaves it, for a reason
    // that is not the player's tap here (the web page hands the match to another page of the
    // game, which may be hidden).
    void leaveWithoutSound();
    // Replaces this scene by a new match scene of the current level, with the same way
    // back, behind the scene frame's fade (replaceToNewScene; the overlay's replay and next
    // level).
    void replayCurrentLevel();
    // The scene leaves the screen once. Quit, the back key, replay and next level can all
    // arrive in one frame; a second scene-stack change would then act on the level
    // selection below (a pop followed by a replace releases it). True for the first
    // caller only.
    bool beginLeaving();

    // Score sharing: renders the scene into "Dravolin_Score.jpg" in the writable directory
    // and, 1.0 s later, hands writable path + "Dravolin_Score.jpg" to the host.
    void captureScreen();
    void willShowShareImageUrl(const std::string& path);

    void onHintButton();
    void onUndoButton();
    dv::MenuItem* getHintItem() const { return hintItem; }
    dv::MenuItem* getUndoItem() const { return undoItem; }

    MainGameLayer* mainGameLayer = nullptr;  // child of the scene, owned by the graph
    static constexpr const char* kPlacementTip = "Tap a cell to place your first piece";

    // Name of the screenshot file in the writable directory.
    static constexpr const char* kShareFileName = "Dravolin_Score.jpg";

private:
    MatchEvents matchEvents();
    OverlayActions overlayActions();
    void setupOptionsView();
    void hidePlacementTip();
    void showTurn(bool whiteToMove);
    // The mini map's marker as the match played to this point shows it once its blink has
    // ended: over the computer's last target (black's, with two players), or none before
    // its first answer. For a resumed match and after an undo.
    void showMarkerAsPlayed();
    // After an undo: the marker, no gain label, and whose turn it is.
    void showRestoredMatch();

    WayBack wayBack;
    std::optional<MatchState> resumeFrom;  // until init has handed it to the board layer
    dv::MenuItem* hintItem = nullptr;      // in the Quit button's menu; references only
    dv::MenuItem* undoItem = nullptr;
    bool leaving = false;  // set once the scene has asked to be popped or replaced
};
