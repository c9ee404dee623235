// Label.h: bitmap-font labels (BMFont .fnt, text format) and TrueType labels.
//
// Contract
// - createWithBMFont parses the .fnt (info/common/page/chars/char/kernings lines) and its
//   page pictures; a missing or malformed file gives null and one clear log line.
// - maxLineWidth 0 means no wrapping. Alignment applies to lines inside the label's box.
// - The label's content size is its text's bounding size; anchor (0.5, 0.5).
// - Colour and opacity tint the glyphs (the font's page is white with alpha).
#pragma once

#include <string>

#include "dv/Node.h"

namespace dv {

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
public:
    static Ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                       TextHAlignment alignment = TextHAlignment::LEFT,
                                       int maxLineWidth = 0, const Vec2& imageOffset = Vec2());
    static Ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                    float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const;
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const;
    void setWidth(float width);   // 0 = no wrapping
};

}  // namespace dv
