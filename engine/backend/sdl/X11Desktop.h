// X11Desktop.h: what the SDL backend adds on X11 where SDL 2.26 does not do it itself.
//
// - The window icon at several sizes: SDL_SetWindowIcon writes one picture into
//   _NET_WM_ICON; setIconSizes() writes every size, so the window manager, the task bar
//   and the window switcher each take the one they draw (EWMH _NET_WM_ICON).
// - Startup notification: a launcher that starts a program of a desktop entry with
//   StartupNotify=true puts an id into DESKTOP_STARTUP_ID and shows a busy cursor until the
//   program says it is up. SDL 2.26 never says so on X11: markStartup() puts the id on the
//   window as _NET_STARTUP_ID as soon as it exists (the window manager reads it when it
//   maps the window), and completeStartup() broadcasts "remove: ID=..." to the root window
//   in 20-byte client messages (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO), from a
//   window of its own, as the freedesktop.org startup-notification protocol has it.
// Both do nothing (false) when the window is not an X11 window (Wayland, offscreen).
#pragma once

#include <string>
#include <vector>

#include "dv/Backend.h"

struct SDL_Window;

namespace dv::x11 {

bool setIconSizes(SDL_Window* window, const std::vector<IconImage>& icons);
bool markStartup(SDL_Window* window, const std::string& startupId);
bool completeStartup(SDL_Window* window, const std::string& startupId);

// The message that ends the launch of `startupId`: its value always quoted, '"' and '\'
// escaped with a backslash.
std::string startupRemoveMessage(const std::string& startupId);

}  // namespace dv::x11
