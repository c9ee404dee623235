// LWItem.h — a changed-cell record: the cell `index` takes `value` (0, 1 or 2).
//
// A move list (MoveList) is an ordered std::vector<LWItem>; applying it means writing its
// records into the board in order (GameGridController::updatePlayerHit).
#pragma once

#include <vector>

struct LWItem {
    int index = -1;  // board index of the cell
    int value = 0;   // the value the cell takes: 0 empty, 1 computer, 2 player

    static constexpr LWItem create(int index, int value) { return LWItem{index, value}; }
    friend constexpr bool operator==(const LWItem&, const LWItem&) = default;
};

using MoveList = std::vector<LWItem>;
