// WebAccessibleMirror.h: the engine's accessible tree (dv/Accessibility.h) handed to the page's
// mirror (web/shell/a11y.js, Module.dvA11y), which lays real elements over the canvas for
// screen readers and hands focus and presses back (dv_web_a11y_focus, dv_web_a11y_press).
//
// Contract
// - Each new tree goes to Module.dvA11y.update as JSON: {"focused": ID, "view": [left, top,
//   right, bottom, cssWidth, cssHeight], "items": [NODE...]}, a NODE being {"role", "id",
//   "name", "bounds": [x, y, width, height], "children": [NODE...]}. Rectangles are in design
//   units; `view` holds the design points at the canvas's top-left and bottom-right corners
//   and the canvas's CSS size, so that the page maps one onto the other.
// - Numbers have one decimal (a non-finite one is 0); strings are JSON-escaped (the quote,
//   the backslash and control characters), other bytes pass as they are (UTF-8).
// - Announcements go to Module.dvA11y.announce as they are.
#pragma once

#include <string>

#include "dv/Accessibility.h"
#include "dv/Backend.h"
#include "dv/Runtime.h"

namespace dv {

// The tree as the page's JSON (above), `css` the canvas's CSS size.
std::string accessibleTreeJson(const AccessibleTree& tree, Vec2 topLeft, Vec2 bottomRight, Size css);
// Makes the mirror the engine's accessibility observer for this runtime and window.
void installAccessibleMirror(Runtime& rt, const WindowBackend& window);

}  // namespace dv
