// WindowStateFile.h: the desktop window's place between runs, "window.txt" in the data
// directory.
//
// Contract
// - The file holds the window's last position and size as a window (points) and whether it
//   was fullscreen (dv::WindowPlacement), one "key value" line each under a first line
//   naming the format:
//       dravolin-window 1
//       x 416
//       y 132
//       width 450
//       height 800
//       fullscreen 0
//   It is separate from the settings file (UserDefault.dat keeps the game's progress only).
// - loadWindowState() gives nothing for a missing file, and for a damaged one (unreadable,
//   over 4 KiB, a line it does not know, a key twice or missing, a number out of range)
//   nothing with one log line: the window then opens in its default place, and the next
//   save replaces the file.
// - saveWindowState() replaces the file crash-safe (store/AtomicFile.h): a kill at any
//   moment leaves the old file or the new one. A failure is one log line; the game has
//   ended by then and loses nothing else.
// - Whether the place is used is the engine's call (RuntimeConfig::windowPlacement): only
//   when its corner lies on a screen that exists.
//
//     config.windowPlacement = dravolin::app::loadWindowState(settingsDir);
//     ... runtime.runWindowLoop() ...
//     if (auto p = runtime.windowPlacement()) dravolin::app::saveWindowState(settingsDir, *p);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dv/Runtime.h"

namespace dravolin::app {

inline constexpr const char* kWindowStateFileName = "window.txt";

std::string formatWindowState(const dv::WindowPlacement& placement);
// The placement in `text`, or nothing with `problem` set.
std::optional<dv::WindowPlacement> parseWindowState(std::string_view text, std::string& problem);

std::optional<dv::WindowPlacement> loadWindowState(const std::string& dataDir);
bool saveWindowState(const std::string& dataDir, const dv::WindowPlacement& placement);

}  // namespace dravolin::app
