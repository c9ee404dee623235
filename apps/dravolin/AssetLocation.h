// AssetLocation.h: where the game looks for its assets when no --assets is given.
//
// The game looks relative to its own executable, never at a path fixed when it was built,
// so an installed copy works under any prefix and a build tree runs in place:
//   1. <program's folder>/DRAVOLIN_INSTALLED_ASSETS: the installed layout, e.g.
//      /usr/games/dravolin -> /usr/games/../share/games/dravolin
//   2. <program's folder>/DRAVOLIN_BUILD_TREE_ASSETS: the build tree, e.g. build/assets
// The first candidate that is a directory wins. When none is, the first candidate is the
// answer, so the error that follows names the place an installed game expects.
//
//   std::string dir = dravolin::app::defaultAssetDir(argv[0]);
#pragma once

#include <string>
#include <vector>

namespace dravolin::app {

// The folder of the running program: /proc/self/exe, else argv0 when it names a path,
// else the working directory.
std::string programDir(const char* argv0);

// The first of base/relative (for each relative in order) that is a directory; the first
// candidate when none is. An absolute entry stands for itself.
std::string firstAssetDir(const std::string& base, const std::vector<std::string>& relatives);

// The two candidates above, relative to programDir(argv0).
std::string defaultAssetDir(const char* argv0);

}  // namespace dravolin::app
