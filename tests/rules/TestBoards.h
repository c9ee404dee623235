// TestBoards.h — small helpers shared by the rules tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameGridController.h"
#include "TextBoard.h"

inline GameGridController boardFromText(const char* text) {
    std::string error;
    auto grid = textboard::parse(text, &error);
    if (!grid) {
        ADD_FAILURE() << "bad fixture: " << error;
        return GameGridController{};
    }
    return *grid;
}

// Level 1 with the computer's only piece at (0,4), boxed in: every cell within two of it is the
// player's, while the top rows stay empty (the player can move, the computer cannot).
inline GameGridController boxedInComputer() {
    return boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     w w w w w w w w
    w w w w w w w w w
     w w w w w w w w
      w w w w w w w
       w w w w w w
        b w w w w
    )");
}

// Index of grid cell (row, column) on a board of the level's size.
inline int at(const GameGridController& g, int row, int column) { return row * g.getColumn() + column; }

inline std::vector<int> cellsHolding(const GameGridController& g, int value) {
    std::vector<int> out;
    for (int i = 0; i < g.getCellCount(); ++i) {
        if (g.getValueAtIndex(i) == value) out.push_back(i);
    }
    return out;
}
