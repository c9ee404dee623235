// BMFont.h: bitmap fonts (BMFont .fnt, text format) as bitmap-font labels use them.
//
// Contract
// - Label::BMFont is a parsed .fnt: its line height and base, its page files, its glyphs and
//   kerning pairs, all in the pixels of its pages.
// - Label::parseBMFont (BMFontParser.cpp, dv/Label.h has its rules) turns text into a font
//   and nothing else: no files, no textures, no engine state, so it builds alone (the bmfont
//   fuzz target links just that file).
// - loadBMFont (BMFontLoader.cpp) gives a label what it draws with: the font file in the
//   variant for the frame's asset scale, parsed once and kept in the core's font cache, with
//   its pages from the texture cache. A font that cannot be used gives false and one log
//   line, and stays failed (without another line) until clearBMFontCache, which the
//   engine's teardown calls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dv/Label.h"

namespace dv {

struct Label::BMFont {
    struct Char {
        float x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
        int page = 0;
    };
    float lineHeight = 0;
    float base = 0;
    std::vector<std::string> pageFiles;
    std::unordered_map<uint32_t, Char> chars;
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;
    bool pagesChecked = false;  // glyphs outside their page dropped (once, with the first label)
};

struct LoadedBMFont {
    std::shared_ptr<Label::BMFont> font;
    std::vector<Ptr<Texture2D>> pages;  // one texture per page file, in page order
    int scale = 1;                      // page pixels per design unit (the variant's)
};
bool loadBMFont(const std::string& fntName, LoadedBMFont& loaded);
void clearBMFontCache();

}  // namespace dv
