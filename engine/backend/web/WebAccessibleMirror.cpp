// WebAccessibleMirror.cpp: the accessible tree as the page's JSON (WebAccessibleMirror.h).
#include "WebAccessibleMirror.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "WebPage.h"

namespace dv {
namespace {

// Appends `text` as a quoted JSON string; the tree's keys are literals, so only values pass
// through here.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes above 0x7F would be negative and wrongly count as
        // control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double v) {
    char num[32];
    // printf would write nan or inf, which JSON has no number for, and the whole document would
    // fail to parse. 12.34 is written as 12.3.
    std::snprintf(num, sizeof num, "%.1f", std::isfinite(v) ? v : 0.0);
    out += num;
}

// Writes a node and then, by recursion, its children in order, so the JSON nests as the tree does
// and the depth of calls follows the tree's depth.
void appendJson(std::string& out, const AccessibleNode& n) {
    out += "{\"role\":";
    appendJsonString(out, n.role);
    out += ",\"id\":";
    appendJsonString(out, n.id);
    out += ",\"name\":";
    appendJsonString(out, n.name);
    out += ",\"bounds\":[";
    appendJsonNumber(out, n.bounds.origin.x);
    out += ',';
    appendJsonNumber(out, n.bounds.origin.y);
    out += ',';
    appendJsonNumber(out, n.bounds.size.width);
    out += ',';
    appendJsonNumber(out, n.bounds.size.height);
    out += "],\"children\":[";
    for (size_t i = 0; i < n.children.size(); ++i) {
        // The comma goes before every element but the first, so an empty list stays [].
        if (i) out += ',';
        appendJson(out, n.children[i]);
    }
    out += "]}";
}

}  // namespace

std::string accessibleTreeJson(const AccessibleTree& tree, Vec2 topLeft, Vec2 bottomRight, Size css) {
    std::string out = "{\"focused\":";
    appendJsonString(out, tree.focused);
    out += ",\"view\":[";
    // The page reads these by position, so the order is part of the format.
    const double view[6] = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, css.width, css.height};
    for (int i = 0; i < 6; ++i) {
        if (i) out += ',';
        appendJsonNumber(out, view[i]);
    }
    out += "],\"items\":[";
    for (size_t i = 0; i < tree.items.size(); ++i) {
        if (i) out += ',';
        appendJson(out, tree.items[i]);
    }
    out += "]}";
    return out;
}

void installAccessibleMirror(Runtime& rt, const WindowBackend& window) {
    accessibility::Observer observer;
    // Both references are kept in the observer, so the runtime and window must outlive it. Size
    // and corners are asked for anew with each tree, so a resized canvas shows up in the next
    // update.
    observer.tree = [&rt, &window](const AccessibleTree& tree) {
        const Size css = window.windowSize();
        const std::string json =
            accessibleTreeJson(tree, rt.windowToDesign({0, 0}), rt.windowToDesign({css.width, css.height}), css);
        dvweb_a11y_update(json.c_str());
    };
    observer.announce = [](const std::string& text) { dvweb_a11y_announce(text.c_str()); };
    accessibility::setObserver(std::move(observer));
}

}  // namespace dv
