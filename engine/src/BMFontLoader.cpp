// BMFontLoader.cpp: a bitmap font's file and pages for a label (loadBMFont, BMFont.h), kept in
// the core's font cache.
#include <string>
#include <vector>

#include "BMFont.h"
#include "Core.h"
#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

namespace {

std::unordered_map<std::string, std::shared_ptr<Label::BMFont>>& fontCache() { return core().bitmapFonts; }

// Glyphs whose rectangle does not lie inside their page (in the page's pixels) are dropped,
// with one line for the font; the others still draw.
void dropGlyphsOutsidePages(Label::BMFont& font, const std::vector<Ptr<Texture2D>>& pages, const std::string& file) {
    int outside = 0;
    uint32_t first = 0;
    for (auto it = font.chars.begin(); it != font.chars.end();) {
        const Label::BMFont::Char& c = it->second;
        const Texture2D* page = pages[static_cast<size_t>(c.page)].get();
        const float w = static_cast<float>(page->getPixelsWide()), h = static_cast<float>(page->getPixelsHigh());
        if (c.x + c.w <= w && c.y + c.h <= h) {
            ++it;
            continue;
        }
        if (outside++ == 0 || it->first < first) first = it->first;
        it = font.chars.erase(it);
    }
    if (outside > 0)
        log("Label: bitmap font \"%s\": dropped %d glyph(s) outside their page (the first: char %u)", file.c_str(),
            outside, first);
}

}  // namespace

bool loadBMFont(const std::string& fntName, LoadedBMFont& loaded) {
    int fontScale = 1;
    const std::string fntFile =
        FileUtils::getInstance()->variantFor(fntName, Director::getInstance()->getAssetScale(), fontScale);
    std::shared_ptr<Label::BMFont> font;
    auto it = fontCache().find(fntFile);
    if (it != fontCache().end()) {
        font = it->second;  // a font that failed stays failed (and logged once) until the caches are cleared
        if (!font) return false;
    } else {
        std::vector<unsigned char> bytes;
        std::string why;
        if (!FileUtils::getInstance()->readFile(fntFile, bytes, &why)) {
            log("Label: cannot read bitmap font \"%s\": %s", fntFile.c_str(), why.c_str());
            fontCache()[fntFile] = nullptr;
            return false;
        }
        std::string err, dropped;
        font =
            Label::parseBMFont(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), err, &dropped);
        fontCache()[fntFile] = font;
        if (!font) {
            log("Label: rejected bitmap font \"%s\": %s", fntFile.c_str(), err.c_str());
            return false;
        }
        if (!dropped.empty()) log("Label: bitmap font \"%s\": %s", fntFile.c_str(), dropped.c_str());
    }
    std::string dir;
    auto slash = fntFile.find_last_of('/');
    if (slash != std::string::npos) dir = fntFile.substr(0, slash + 1);
    std::vector<Ptr<Texture2D>> pages;
    for (auto& p : font->pageFiles) {
        // A font whose page is missing or broken stays failed, like an unreadable one.
        if (!FileUtils::getInstance()->isFileExist(dir + p)) {
            log("Label: rejected bitmap font \"%s\": its page \"%s\" is missing", fntFile.c_str(), p.c_str());
            fontCache()[fntFile] = nullptr;
            return false;
        }
        Texture2D* t = TextureCache::getInstance()->addImage(dir + p);
        if (!t) {  // the picture's own log line says why
            fontCache()[fntFile] = nullptr;
            return false;
        }
        if (t->getScale() != static_cast<float>(fontScale)) {
            log("Label: rejected bitmap font \"%s\": its page \"%s\" is drawn at another scale than the font (@%dx)",
                fntFile.c_str(), p.c_str(), fontScale);
            fontCache()[fntFile] = nullptr;
            return false;
        }
        pages.push_back(t);
    }
    if (!font->pagesChecked) {
        font->pagesChecked = true;
        dropGlyphsOutsidePages(*font, pages, fntFile);
    }
    loaded.font = std::move(font);
    loaded.pages = std::move(pages);
    loaded.scale = fontScale;
    return true;
}

void clearBMFontCache() { fontCache().clear(); }

}  // namespace dv
