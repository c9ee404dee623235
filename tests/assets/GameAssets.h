// GameAssets.h — the asset tests' view of the game's own list of the files it loads by name
// (AppDelegate::assetNames()): the tests check the generated folder against that list, so a
// file the game names and the generator leaves out fails them.
#pragma once

#include <string>
#include <vector>

#include "AppDelegate.h"

namespace asset_test {

// The names of the game's list that end in `suffix` ("" for all of them), in its order.
inline std::vector<std::string> gameAssets(const std::string& suffix = "") {
    std::vector<std::string> names;
    for (const std::string& name : AppDelegate::assetNames()) {
        if (name.ends_with(suffix)) names.push_back(name);
    }
    return names;
}

}  // namespace asset_test
