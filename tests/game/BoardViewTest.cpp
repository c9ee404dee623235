// The board view of the board layer: layout of cells and pieces, the move animation with
// its conversions and swipe sound, and the flash of gained cells.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "GameFixture.h"
#include "Layers/HexaDrawNode.h"

namespace game_test {
namespace {

// Level 1: the white piece at (4, 4) moves to (3, 4) into five black pieces around it; the
// black piece at (8, 4) keeps the match going.
constexpr const char* kIntoFiveBlacks = R"(
            . . . . b
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . b w . . . .
         . . b . b . . .
          . . b b . . .
           . . . . . .
            . . . . .
    )";

class BoardViewTest : public GameTest {
protected:
    static std::string cellName(int index) {
        char name[24];
        std::snprintf(name, sizeof name, "hexframe%d", index);
        return name;
    }
    static float flashScale(MainGameLayer* layer, int index) {
        auto* node = layer->getChildByName<HexaDrawNode>(cellName(index));
        dv::Node* flash = node != nullptr ? node->getChildByName("flashbg") : nullptr;
        return flash != nullptr ? flash->getScale() : -1.0f;
    }
    // A match of level 1 past its opening with the position `board` (TextBoard.h). The
    // boards below move the white piece at (4, 4) to (3, 4), into the black pieces around
    // it; the black piece at (8, 4) keeps the match going.
    MainGameLayer* openBoard(const char* board) {
        MainGameLayer* layer = openMatch(1);
        setBoard(layer, board);
        return layer;
    }
};

TEST_F(BoardViewTest, LayoutOfEachLevel) {
    for (int level : {1, 2, 3, 4}) {
        SCOPED_TRACE(level);
        restart(640, 1136);
        MainGameLayer* layer = openMatch(level);
        const int rows = grid()->getRow(), columns = grid()->getColumn();
        ASSERT_EQ(layer->getPieceSprites().size(), static_cast<size_t>(rows * columns));

        int cells = 0;
        for (int i = 0; i < rows * columns; ++i) {
            dv::Sprite* sprite = layer->getPieceSprite(i);
            ASSERT_NE(sprite, nullptr);
            EXPECT_FLOAT_EQ(sprite->getScale(), 1.1f);
            auto* node = layer->getChildByName<HexaDrawNode>(cellName(i));
            if (grid()->getValueAtIndex(i) == cell::kOutside) {
                EXPECT_EQ(node, nullptr);
                EXPECT_EQ(sprite->getPosition(), dv::Vec2(0, 0));
                EXPECT_EQ(sprite->getSpriteFrameName(), "empty");
            } else {
                ++cells;
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->getLocalZOrder(), 1);
                EXPECT_EQ(node->center, boardPoint(i));
                EXPECT_EQ(sprite->getPosition(), boardPoint(i));
                const int value = grid()->getValueAtIndex(i);
                EXPECT_EQ(sprite->getSpriteFrameName(), value == 2 ? "white" : value == 1 ? "black" : "empty");
            }
        }
        EXPECT_EQ(cells, grid()->countItems()[0] + grid()->countItems()[1] + grid()->countItems()[2]);
        EXPECT_EQ(layer->getPieceSprite(0)->getParent()->getLocalZOrder(), 1999);

        // Fit to the width (within the zoom limits), left corner cell touching the left
        // screen edge, board centred vertically.
        const float boardW = static_cast<float>(columns) * GameGridController::kCellWidth;
        const float boardH = static_cast<float>(rows) * 88.0f * 3 / 4;
        const float s = 640.0f / boardW;
        EXPECT_FLOAT_EQ(layer->getScale(), std::max(s, 0.4f));
        const int corner = columns * (rows / 2);
        EXPECT_FLOAT_EQ(layer->getXCornerMoving(), boardPoint(corner).x);
        EXPECT_FLOAT_EQ(layer->getPositionX(), -(boardPoint(corner).x - GameGridController::kCellWidth / 2) * s);
        EXPECT_FLOAT_EQ(layer->getPositionY(), (1136.0f - boardH * s) / 2);
        if (level == 1) {
            EXPECT_EQ(corner, 36);
            EXPECT_NEAR(screenPoint(layer, corner).x - GameGridController::kCellWidth / 2 * s, 0.0f, 1e-3f);
        }
    }
}

TEST_F(BoardViewTest, JumpEmptiesTheSourceAndSlidesTheTarget) {
    MainGameLayer* layer = openBoard(kCentreAndFarBlack);
    const int from = indexAt(4, 4), to = indexAt(2, 4);
    tapCell(layer, from);
    tapCell(layer, to);
    dv::Sprite* moved = layer->getPieceSprite(to);
    EXPECT_EQ(frameOf(layer, from), "empty");
    EXPECT_EQ(moved->getSpriteFrameName(), "white");
    EXPECT_EQ(moved->getPosition(), boardPoint(from));
    frames(7);
    EXPECT_LT(moved->getPositionY(), boardPoint(from).y - 1);  // row 2 lies below row 4
    EXPECT_GT(moved->getPositionY(), boardPoint(to).y + 1);
    frames(8);  // 0.25 s
    EXPECT_EQ(moved->getPosition(), boardPoint(to));
    EXPECT_FALSE(has("sound jump.wav"));  // nothing converted
}

// A redraw puts every piece where the board model has it, at rest: the computer's piece
// half-way through its slide and the conversions half faded in are drawn done, and cells the
// model changed behind the view's back show their value.
TEST_F(BoardViewTest, RedrawShowsTheModelAtRest) {
    MainGameLayer* layer = openBoard(kCentreAndFarBlack);
    tapCell(layer, indexAt(4, 4));
    tapCell(layer, indexAt(3, 4));  // the computer answers 0.8 s later
    frames(48 + 24 + 5);            // the answer's slide and fades have begun
    ASSERT_EQ(layer->getPhase(), MatchPhase::Player);
    ASSERT_TRUE(grid()->lastAIMove);
    const int moved = grid()->lastAIMove->toIndex;
    ASSERT_NE(layer->getPieceSprite(moved)->getPosition(), boardPoint(moved)) << "no slide under way";
    grid()->setValueAtIndex(indexAt(8, 4), cell::kPlayer);  // the model alone changes

    layer->redrawBoard();
    for (int i = 0; i < grid()->getCellCount(); ++i) {
        dv::Sprite* sprite = layer->getPieceSprite(i);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrameName(), MainGameLayer::frameForValue(grid()->getValueAtIndex(i))) << i;
        EXPECT_EQ(sprite->getPosition(), boardPoint(i)) << i;
        EXPECT_EQ(sprite->getOpacity(), 255) << i;
        EXPECT_FLOAT_EQ(sprite->getScale(), 1.1f) << i;
    }
    EXPECT_EQ(frameOf(layer, indexAt(8, 4)), "white");
    frames(1);  // nothing left running moves or fades a piece again
    EXPECT_EQ(layer->getPieceSprite(moved)->getPosition(), boardPoint(moved));
    for (int i = 0; i < grid()->getCellCount(); ++i) EXPECT_EQ(layer->getPieceSprite(i)->getOpacity(), 255) << i;
}

// The move runs as one group of actions on the layer (next to the computer's delay): 0.25 s
// without conversions, 0.5 s with them.
TEST_F(BoardViewTest, MoveAnimationIsOneGroupOnTheLayer) {
    struct Case {
        const char* name;
        int groupFrames;
        const char* board;
    };
    const Case cases[] = {
        {"no black piece around", 15, kCentreAndFarBlack},
        {"two black pieces around", 30, R"(
                . . . . b
               . . . . . .
              . . . . . . .
             . . . . . . . .
            . . . . w . . . .
             . . . . . . . .
              . . b b . . .
               . . . . . .
                . . . . .
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(640, 1136);
        MainGameLayer* layer = openBoard(c.board);
        tapCell(layer, indexAt(4, 4));
        tapCell(layer, indexAt(3, 4));
        EXPECT_EQ(layer->getNumberOfRunningActions(), 2u);  // the group and the 0.8 s delay
        frames(c.groupFrames - 1);
        EXPECT_EQ(layer->getNumberOfRunningActions(), 2u);
        frames(1);
        EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(BoardViewTest, ConversionsFadeInAndPlayTheSwipe) {
    MainGameLayer* layer = openBoard(R"(
            . . . . b
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . b . . . .
           . . . . . .
            . . . . .
    )");
    const int converted = indexAt(2, 4);
    tapCell(layer, indexAt(4, 4));
    clearLines();
    tapCell(layer, indexAt(3, 4));
    dv::Sprite* sprite = layer->getPieceSprite(converted);
    EXPECT_EQ(sprite->getSpriteFrameName(), "white");
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(count("sound jump.wav"), 1);
    frames(29);
    EXPECT_LT(sprite->getOpacity(), 255);
    EXPECT_GT(sprite->getOpacity(), 200);
    frames(1);  // 0.5 s
    EXPECT_EQ(sprite->getOpacity(), 255);
}

// A gain of six flashes the gained cells over 34 frames; a gain of five does not.
TEST_F(BoardViewTest, FlashForAGainOfSixNotFive) {
    struct Case {
        const char* name;
        size_t flashing;
        const char* board;
    };
    const Case cases[] = {
        {"five black pieces around", 6, kIntoFiveBlacks},
        {"four black pieces around", 0, R"(
                . . . . b
               . . . . . .
              . . . . . . .
             . . . . . . . .
            . . . . w . . . .
             . . b . b . . .
              . . b b . . .
               . . . . . .
                . . . . .
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(640, 1136);
        MainGameLayer* layer = openBoard(c.board);
        const int target = indexAt(3, 4);
        tapCell(layer, indexAt(4, 4));
        tapCell(layer, target);
        EXPECT_EQ(layer->getFlashingCells().size(), c.flashing);
        if (c.flashing == 0) {
            frames(1);
            EXPECT_FLOAT_EQ(flashScale(layer, target), 0.0f);
            continue;
        }
        frames(1);
        EXPECT_FLOAT_EQ(flashScale(layer, target), 0.03f);
        frames(32);
        EXPECT_NEAR(flashScale(layer, target), 0.99f, 1e-5f);
        int converted = 0;
        for (int i : grid()->getRound1OfValue(target, cell::kPlayer)) {
            if (i < 0 || i == indexAt(4, 4)) continue;  // the source gained nothing
            EXPECT_NEAR(flashScale(layer, i), 0.99f, 1e-5f) << i;
            ++converted;
        }
        EXPECT_EQ(converted, 5);
        EXPECT_FLOAT_EQ(flashScale(layer, indexAt(4, 4)), 0.0f);
        frames(1);  // the 34th frame
        EXPECT_FLOAT_EQ(flashScale(layer, target), 0.0f);
        EXPECT_TRUE(layer->getFlashingCells().empty());
    }
}

TEST_F(BoardViewTest, AFlashStartedDuringAnotherResetsTheFirstCells) {
    MainGameLayer* layer = openMatch(1);
    const int first = indexAt(4, 4), second = indexAt(6, 2);
    layer->addFlashFocusAnimation({LWItem::create(first, 2)}, 2);
    frames(10);
    EXPECT_GT(flashScale(layer, first), 0.2f);
    layer->addFlashFocusAnimation({LWItem::create(second, 2), LWItem::create(first - 1, 1)}, 2);
    EXPECT_FLOAT_EQ(flashScale(layer, first), 0.0f);
    ASSERT_EQ(layer->getFlashingCells().size(), 1u);  // only records of the value flash
    frames(1);
    EXPECT_FLOAT_EQ(flashScale(layer, second), 0.03f);
    EXPECT_FLOAT_EQ(flashScale(layer, first), 0.0f);

    layer->addFlashFocusAnimation({LWItem::create(second, 1)}, 2);  // nothing matches
    EXPECT_TRUE(layer->getFlashingCells().empty());
    const float progress = layer->getFlashProgress();
    frames(3);
    EXPECT_FLOAT_EQ(layer->getFlashProgress(), progress);
}

// Without the piece sheet, the flash picture, the guide pointer and the background the
// match still plays: one log line names each missing file.
TEST_F(BoardViewTest, MissingPicturesAreLoggedAndTheMatchGoesOn) {
    CopiedAssets assets;
    assets.remove({"img_char_frame_sheet.plist", "img_char_frame_sheet.png", "img_forcusing_hexnode.png",
                   "img_point_to_guide.png", "bg_pattern_1.png"});
    restart(640, 1136, /*firstRun=*/true, assets.dir());
    MainGameLayer* layer = openMatchScene(1);  // the scene lays the background
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGuidePointer(), nullptr);
    EXPECT_EQ(layer->getPieceSprites().size(), 81u);
    EXPECT_EQ(layer->getPieceSprite(40), nullptr);
    auto naming = [](const std::string& text) {
        int n = 0;
        for (const auto& line : lines()) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    for (const char* file : {"img_forcusing_hexnode.png", "img_point_to_guide.png", "bg_pattern_1.png"}) {
        EXPECT_EQ(naming(file), 1) << file;  // 61 cells, one line
    }
    EXPECT_GE(naming("img_char_frame_sheet.plist"), 1);
    EXPECT_EQ(naming("unknown sprite frame"), 0);

    setBoard(layer, kIntoFiveBlacks);
    tapCell(layer, indexAt(4, 4));
    tapCell(layer, indexAt(3, 4));
    EXPECT_EQ(grid()->getValueAtIndex(indexAt(3, 4)), cell::kPlayer);
    frames(80);  // the flash and the computer's turn run without their pictures
    EXPECT_TRUE(layer->isPlayerTurn());
    EXPECT_EQ(grid()->getCountStep(), 3);
}

}  // namespace
}  // namespace game_test
