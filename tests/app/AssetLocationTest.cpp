// Where the game looks for its assets without --assets: relative to its own folder, the
// installed layout first, then the build tree; never a path fixed at build time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "AssetLocation.h"

namespace fs = std::filesystem;
using dravolin::app::firstAssetDir;

namespace {

class AssetLocation : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("dravolin-assetloc-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "prefix/games");
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string games() const { return (root_ / "prefix/games").string(); }
    fs::path root_;
};

TEST_F(AssetLocation, PicksTheFirstCandidateThatIsAFolder) {
    const std::vector<std::string> order = {"../share/games/dravolin", "assets"};
    struct Case {
        const char* what;
        std::vector<const char*> folders;  // made under prefix/
        const char* file = nullptr;        // a plain file made under prefix/ (not a folder)
        const char* expected;              // relative to prefix/
    } cases[] = {
        {"installed only", {"share/games/dravolin"}, nullptr, "share/games/dravolin"},
        {"build tree only", {"games/assets"}, nullptr, "games/assets"},
        {"both: the installed layout wins", {"share/games/dravolin", "games/assets"}, nullptr, "share/games/dravolin"},
        {"a file of that name is no folder", {"games/assets"}, "share/games/dravolin", "games/assets"},
        {"neither: the installed place, for the error to name", {}, nullptr, "share/games/dravolin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "prefix/share");
        fs::remove_all(root_ / "prefix/games/assets");
        for (const char* f : c.folders) fs::create_directories(root_ / "prefix" / f);
        if (c.file) {
            fs::create_directories((root_ / "prefix" / c.file).parent_path());
            std::ofstream(root_ / "prefix" / c.file) << "x";
        }
        EXPECT_EQ(firstAssetDir(games(), order), (root_ / "prefix" / c.expected).lexically_normal().string());
    }
}

TEST_F(AssetLocation, TheProgramFolderIsTheRunningExecutablesOwn) {
    // The test binary's folder, whatever the working directory and argv[0] say.
    const fs::path cwd = fs::current_path();
    fs::current_path(root_);
    const std::string dir = dravolin::app::programDir("nonsense/name");
    fs::current_path(cwd);
    EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
