// Turns as every caller plays them: the first placement and the computer's turn with its
// fallback.
#include <gtest/gtest.h>

#include "TestBoards.h"

namespace {

using Placement = GameGridController::Placement;

TEST(Turns, FirstPlacementOnlyBeforeTheComputerWhileThePlayerHasNoPieceOnAnEmptyCell) {
    struct Case {
        const char* name;
        int countStep;
        bool playerPiece;  // a player piece already on (0, 6)
        bool cellTaken;    // a computer piece on the tapped cell
        Placement expected;
    };
    const Case cases[] = {
        {"fresh board", 0, false, false, Placement::Placed},
        {"after the computer's first move", 1, false, false, Placement::NotBeforeComputer},
        {"second placement", 0, true, false, Placement::PlayerHasPiece},
        {"occupied cell", 0, false, true, Placement::CellNotEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameGridController g;
        g.loadEmptyBoard(2);
        g.countStep = c.countStep;
        const int tapped = at(g, 6, 6);
        if (c.playerPiece) g.setValueAtIndex(at(g, 0, 6), cell::kPlayer);
        if (c.cellTaken) g.setValueAtIndex(tapped, cell::kComputer);
        const GameGridController before = g;

        EXPECT_EQ(g.placeFirstPiece(tapped), c.expected);
        if (c.expected == Placement::Placed) {
            EXPECT_EQ(g.getValueAtIndex(tapped), cell::kPlayer);
            EXPECT_EQ(g.lastPlayerMove, LWFindIndexItem::create(tapped, tapped, 1));
            EXPECT_EQ(g.countStep, 0);
        } else {
            EXPECT_EQ(g.getCells(), before.getCells());
            EXPECT_FALSE(g.lastPlayerMove);
        }
    }
}

// The turn is the search's move, applied: the same as findSolution on a copy of the
// position followed by updatePlayerHit.
TEST(Turns, ComputerTurnAppliesTheSearchedMove) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . b . . .
     . . . w w . . .
    . . b . . . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    g.countStep = 3;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    GameGridController searched = g;
    const auto expected = searched.findSolution();
    ASSERT_TRUE(expected);
    searched.updatePlayerHit(*expected);

    const auto played = g.playComputerTurn();
    ASSERT_TRUE(played);
    EXPECT_EQ(*played, *expected);
    EXPECT_EQ(g.getCells(), searched.getCells()) << textboard::render(g);
    EXPECT_EQ(g.lastAIMove, searched.lastAIMove);
    EXPECT_EQ(g.countStep, 4);
    EXPECT_EQ(g.hasHit, searched.hasHit);
}

// The case a match does reach: every cell within two of the computer's only piece is
// taken. The turn is null and changes nothing; the end test then decides.
TEST(Turns, ComputerThatCannotMoveAtAllChangesNothing) {
    GameGridController g = boxedInComputer();
    g.countStep = 6;
    g.hasHit = true;
    const LWFindIndexItem previous = LWFindIndexItem::create(4, 4, 1);
    g.lastAIMove = previous;
    const GameGridController before = g;

    EXPECT_FALSE(g.playComputerTurn());
    EXPECT_EQ(g.getCells(), before.getCells());
    EXPECT_EQ(g.countStep, 6);
    EXPECT_EQ(g.lastAIMove, previous);
    EXPECT_EQ(g.checkAIWinWithCount(g.countItems()), result::kGoesOn) << "the player still moves";
}

// The fallback, on a position no match reaches (the player has no piece left, so the
// approach phase has nothing to approach): the first jump that converts nothing.
TEST(Turns, FallbackJumpsWhereTheSearchFindsNothing) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . . . . . .
    . . . . b . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    g.countStep = 3;
    const int from = at(g, 4, 4);
    ASSERT_FALSE(GameGridController(g).findSolution());

    const auto played = g.playComputerTurn();
    ASSERT_TRUE(played);
    const int to = at(g, 2, 4);  // ring 2 starts at (-2, 0)
    EXPECT_EQ(*played, (MoveList{{from, cell::kEmpty}, {to, cell::kComputer}}));
    EXPECT_EQ(g.getValueAtIndex(from), cell::kEmpty);
    EXPECT_EQ(g.getValueAtIndex(to), cell::kComputer);
    EXPECT_EQ(g.countStep, 4);
    LWFindIndexItem move = LWFindIndexItem::create(from, to, 0);
    move.isCopy = false;
    EXPECT_EQ(g.lastAIMove, move);
}

}  // namespace
