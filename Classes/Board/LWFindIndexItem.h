// LWFindIndexItem.h — a move record, used for moves made and for the computer's candidates.
//
//   fromIndex, toIndex  source and target board index (equal for a source record or a
//                       first placement)
//   count               gain of the move (see GameGridController for each producer)
//   isCopy              true for a copy (distance 1), false for a jump (distance 2)
//   enemyDistance       distance to the nearest player piece; 1000 = not computed / none
//   aiAround            computer pieces around the target after a jump; 0 otherwise
#pragma once

struct LWFindIndexItem {
    static constexpr int kNoDistance = 1000;

    int fromIndex = -1;
    int toIndex = -1;
    int count = 0;
    bool isCopy = false;
    int enemyDistance = kNoDistance;
    int aiAround = 0;

    static constexpr LWFindIndexItem create(int fromIndex, int toIndex, int count) {
        LWFindIndexItem item;
        item.fromIndex = fromIndex;
        item.toIndex = toIndex;
        item.count = count;
        return item;
    }
    friend constexpr bool operator==(const LWFindIndexItem&, const LWFindIndexItem&) = default;
};
