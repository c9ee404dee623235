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

// Two players: black's first piece comes after white's and before any black move.
TEST(Turns, SecondPlayersFirstPieceAfterWhitesOnAnEmptyCell) {
    struct Case {
        const char* name;
        bool whitePlaced;
        int countStep;
        bool blackPiece;  // a black piece already on (0, 6)
        bool cellTaken;   // a white piece on the tapped cell
        Placement expected;
    };
    const Case cases[] = {
        {"after white's first piece", true, 0, false, false, Placement::Placed},
        {"before white's first piece", false, 0, false, false, Placement::NotBeforeComputer},
        {"after black's first move", true, 1, false, false, Placement::NotBeforeComputer},
        {"second black piece", true, 0, true, false, Placement::PlayerHasPiece},
        {"occupied cell", true, 0, false, true, Placement::CellNotEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameGridController g;
        g.loadEmptyBoard(2);
        if (c.whitePlaced) {
            ASSERT_EQ(g.placeFirstPiece(at(g, 12, 6)), Placement::Placed);
        }
        g.countStep = c.countStep;
        const int tapped = at(g, 6, 6);
        if (c.blackPiece) g.setValueAtIndex(at(g, 0, 6), cell::kComputer);
        if (c.cellTaken) g.setValueAtIndex(tapped, cell::kPlayer);
        const GameGridController before = g;

        EXPECT_EQ(g.placeSecondPlayerFirstPiece(tapped), c.expected);
        if (c.expected == Placement::Placed) {
            EXPECT_EQ(g.getValueAtIndex(tapped), cell::kComputer);
            EXPECT_EQ(g.lastAIMove, LWFindIndexItem::create(tapped, tapped, 1));
            EXPECT_EQ(g.countStep, 1);
        } else {
            EXPECT_EQ(g.getCells(), before.getCells());
            EXPECT_EQ(g.countStep, before.countStep);
            EXPECT_EQ(g.lastAIMove, before.lastAIMove);
        }
    }
}

// Black's move by a person: the computer's move list, applied, recorded as a computer move.
TEST(Turns, SecondPlayersMoveIsAppliedAndRecordedAsTheComputers) {
    const char* start = R"(
        . . . . .
       . . . . . .
      . . . b . . .
     . . . w w . . .
    . . b . . . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )";
    struct Case {
        const char* name;
        int fromRow, fromColumn, toRow, toColumn;
        const char* after;  // null: refused, nothing changes
        int gained;
        bool copy;
    };
    const Case cases[] = {
        {"copy converting one", 6, 3, 6, 4, R"(
        . . . . .
       . . . . . .
      . . . b b . .
     . . . w b . . .
    . . b . . . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )",
         2, true},
        {"jump converting two", 4, 2, 4, 4, R"(
        . . . . .
       . . . . . .
      . . . b . . .
     . . . b b . . .
    . . . . b . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )",
         2, false},
        {"from a white piece", 5, 3, 4, 3, nullptr, 0, false},
        {"three cells away", 4, 2, 4, 5, nullptr, 0, false},
        {"onto a piece", 6, 3, 5, 3, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameGridController g = boardFromText(start);
        g.countStep = 3;
        const GameGridController before = g;
        const auto played = g.playSecondPlayerMove(at(g, c.fromRow, c.fromColumn), at(g, c.toRow, c.toColumn));
        if (c.after == nullptr) {
            EXPECT_FALSE(played);
            EXPECT_EQ(g.getCells(), before.getCells());
            EXPECT_EQ(g.countStep, 3);
            continue;
        }
        ASSERT_TRUE(played);
        EXPECT_EQ(g.getCells(), boardFromText(c.after).getCells()) << textboard::render(g);
        ASSERT_TRUE(g.lastAIMove);
        EXPECT_EQ(g.lastAIMove->count, c.gained);
        EXPECT_EQ(g.lastAIMove->isCopy, c.copy);
        EXPECT_EQ(g.countStep, 4);
        EXPECT_TRUE(g.hasHit);
    }
}
