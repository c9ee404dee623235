// VertexColor.h: the colours the drawing code gives its vertices: a node's tint (its colour
// and opacity, cascaded) as bytes, alone or applied to a colour of its own.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dv/Base.h"
#include "dv/Render.h"

namespace dv {

inline Color4B toColor4B(const Color4F& c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
inline Color4B tintColor(Color4B c, const Tint& t) {
    return {static_cast<uint8_t>(c.r * t.r + 0.5f), static_cast<uint8_t>(c.g * t.g + 0.5f),
            static_cast<uint8_t>(c.b * t.b + 0.5f), static_cast<uint8_t>(c.a * t.a + 0.5f)};
}
inline Color4B tintToColor(const Tint& t) {
    return {static_cast<uint8_t>(255 * t.r + 0.5f), static_cast<uint8_t>(255 * t.g + 0.5f),
            static_cast<uint8_t>(255 * t.b + 0.5f), static_cast<uint8_t>(255 * t.a + 0.5f)};
}

}  // namespace dv
