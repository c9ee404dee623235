// Label.h: bitmap-font labels (BMFont .fnt, text format) and TrueType labels.
//
// Contract
// - createWithBMFont parses the .fnt (info/common/page/chars/char/kernings lines) and its
//   page pictures; a missing or unusable file gives null and one clear log line (once: the
//   failure is remembered until the caches are cleared). Bad char or kerning lines are
//   dropped, all of them reported in one log line, and the rest of the font is used. A
//   font of more than 65,536 glyphs is refused. Glyphs whose rectangle does not lie inside
//   their page are dropped when the pages load, with one log line for the font; the
//   others still draw.
// - maxLineWidth 0 means no wrapping. Alignment applies to lines inside the label's box.
// - The label's content size is its text's bounding size; anchor (0.5, 0.5).
// - Colour and opacity tint the glyphs (the font's page is white with alpha).
// - createWithTTF rasterises with FreeType at the frame's pixel size (font size x pixels
//   per design unit). A missing, empty or damaged font gives one log line per file and
//   labels without text (of a plausible size); it never stops the game. So does a face
//   whose glyphs ask for bitmaps larger than the size asked (TrueType.h): refused with
//   one log line, its labels stay empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dv/Node.h"
#include "dv/Render.h"
#include "dv/Sprite.h"

namespace dv {

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
public:
    static Ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                       TextHAlignment alignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                       const Vec2& imageOffset = Vec2());
    static Ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const;
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const;
    void setWidth(float width);  // 0 = no wrapping
    float getWidth() const { return width_; }
    // TrueType labels: the texture of the rendered text (null without text or font).
    Texture2D* getTextTexture() const { return ttfTexture_.get(); }

    void draw(Renderer& renderer, const Mat3& transform, const Tint& tint) override;

    struct BMFont;    // a parsed .fnt (shared between labels of one file)
    struct TextLine;  // one broken line of a bitmap-font label
    // Parses .fnt text. Every number is range-checked (code points up to U+10FFFF, pages
    // 0-255, coordinates and sizes within the largest texture, 4096). A bad char or kerning
    // line, or a line of an unknown kind, is dropped: `dropped` (when given) then describes
    // them in one line, else it is emptied. A font that cannot work (no or a bad common or
    // page line) gives null and sets `error` (one line, no file name).
    static std::shared_ptr<BMFont> parseBMFont(const std::string& text, std::string& error,
                                               std::string* dropped = nullptr);

private:
    struct Glyph {
        Rect source;  // texture pixels
        Vec2 origin;  // lower-left corner in the label's coordinates
        int page = 0;
    };
    void layout();  // break the lines, then place the glyphs
    void placeGlyphs(const std::vector<TextLine>& lines);
    std::string text_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    float width_ = 0;
    Vec2 imageOffset_;
    std::shared_ptr<BMFont> font_;
    float fontScale_ = 1;  // page pixels per design unit (the font's variant)
    std::vector<Ptr<Texture2D>> pages_;
    std::vector<Glyph> glyphs_;
    // TrueType labels: the text rendered into one texture.
    std::string ttfFile_;
    float ttfSize_ = 0;
    Ptr<Texture2D> ttfTexture_;
};

}  // namespace dv
