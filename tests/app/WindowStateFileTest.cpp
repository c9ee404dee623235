// The window's place between runs: window.txt round-trips, a damaged one is refused with
// its reason (and the window opens in its default place), and a place is put back only on a
// screen that still exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "WindowStateFile.h"
#include "dv/Backend.h"

namespace {

namespace fs = std::filesystem;
using dravolin::app::formatWindowState;
using dravolin::app::parseWindowState;
using dv::WindowPlacement;

TEST(WindowStateFile, SavedPlaceReadsBack) {
    const fs::path dir = fs::temp_directory_path() / ("dravolin-window-state-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_FALSE(dravolin::app::loadWindowState(dir.string()));  // none yet: the default place
    for (const WindowPlacement& p :
         {WindowPlacement{416, 132, 450, 800, false}, WindowPlacement{-1920, 0, 640, 1136, true}}) {
        ASSERT_TRUE(dravolin::app::saveWindowState(dir.string(), p));
        EXPECT_EQ(dravolin::app::loadWindowState(dir.string()), p);
    }
    fs::remove_all(dir);
}

TEST(WindowStateFile, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = formatWindowState({10, 20, 450, 800, false});
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"", "empty"},
        {"dravolin-window 2\n" + good.substr(good.find('\n') + 1), "not a window file"},
        {good.substr(0, good.size() - 1), "cut"},                                           // no final newline
        {good + "x 5\n", "a second x"},                                                     // a key twice
        {good + "colour 3\n", "unknown line"},                                              // a key it does not know
        {"dravolin-window 1\nx 1\ny 2\nwidth 300\n", "no height"},                          // keys missing
        {"dravolin-window 1\nx 1\ny 2\nwidth 8\nheight 800\nfullscreen 0\n", "bad width"},  // below 16
        {"dravolin-window 1\nx 1\ny 2\nwidth 300\nheight 99999999999\nfullscreen 0\n", "bad height"},
        {"dravolin-window 1\nx 1\ny 2\nwidth 300\nheight 400\nfullscreen 2\n", "bad fullscreen"},
        {"dravolin-window 1\nx 1.5\ny 2\nwidth 300\nheight 400\nfullscreen 0\n", "bad x"},
        {"dravolin-window 1\nx  1\ny 2\nwidth 300\nheight 400\nfullscreen 0\n", "bad x"},
        {std::string("dravolin-window 1\n\0\n", 20), "unknown line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_FALSE(parseWindowState(c.text, problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// Two screens side by side, the second one higher: a place whose corner lies on either is put
// back (shrunk to that screen), one whose screen has gone is not.
TEST(WindowStateFile, PlaceIsPutBackOnlyOnAScreenThatExists) {
    const std::vector<dv::ScreenRect> screens = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    struct Case {
        WindowPlacement saved;
        std::optional<WindowPlacement> put;
    };
    const Case cases[] = {
        {{100, 50, 450, 800, false}, WindowPlacement{100, 50, 450, 800, false}},
        {{0, 0, 450, 800, true}, WindowPlacement{0, 0, 450, 800, true}},           // the first screen's corner
        {{2000, -150, 640, 1136, false}, WindowPlacement{2000, -150, 640, 1024}},  // shrunk to the second screen
        {{1919, 1079, 450, 800, false}, WindowPlacement{1919, 1079, 450, 800}},    // the last pixel of the first
        {{1920, 1000, 450, 800, false}, std::nullopt},  // below the second screen, right of the first
        {{3200, 0, 450, 800, false}, std::nullopt},     // a third screen that is gone
        {{-450, 100, 450, 800, false}, std::nullopt},   // left of every screen
        {{100, 50, 0, 800, false}, std::nullopt},       // no size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatWindowState(c.saved));
        EXPECT_EQ(dv::restorablePlacement(c.saved, screens), c.put);
    }
    EXPECT_EQ(dv::restorablePlacement({100, 50, 450, 800, false}, {}), std::nullopt);  // no screen at all
}

}  // namespace
