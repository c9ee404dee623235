// Renders a bitmap font (BMFont text format plus one page picture) with FreeType, and copies a
// TrueType font file under the name the game asks for.
#include "assetgen.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ft.h>
#include <hb.h>

namespace assetgen {
namespace {

// Two builders share this code. The bitmap path takes each character of a range through loading,
// stroking, painting and shelf packing, then writes one page picture and a text description with
// metrics and pair kerning. The TrueType path checks that the font has TrueType outlines, then
// copies it whole or has an outside tool cut it down and checks the result. Both hold FreeType
// through small owning wrappers, and a Library must outlive every Face opened from it. In the
// bitmap path the pixel size must be set before glyphs, metrics or kerning are read, and packing
// must come before the page is filled.
struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib)) throw Error("FreeType cannot start");
    }
    ~Library() { FT_Done_FreeType(lib); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// Owns the first face of a font file. Declare it after its Library so that it is destroyed first:
// FT_Done_FreeType discards faces that are still open, and a later FT_Done_Face would then touch
// freed memory.
struct Face {
    FT_Face face = nullptr;
    Face(FT_Library lib, const fs::path& file) {
        if (FT_New_Face(lib, file.c_str(), 0, &face)) throw Error("FreeType cannot open " + file.string());
    }
    ~Face() { FT_Done_Face(face); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// An 8-bit coverage mask placed relative to the pen. Reads outside the mask give 0, so callers can
// sample any position and a default Coverage acts as an empty shape. With left 2 and top 10,
// get(2, -10) reads the first stored pixel, because cy = -10 + 10 = 0.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;  // left/top relative to the pen, y up
    std::vector<std::uint8_t> alpha;
    std::uint8_t get(int x, int y) const {  // x, y in pen-relative pixels, y down from top
        int cx = x - left, cy = y - (-top);
        if (cx < 0 || cy < 0 || cx >= width || cy >= rows) return 0;
        return alpha[static_cast<std::size_t>(cy) * width + cx];
    }
};

Coverage rasterise(FT_Glyph glyph) {
    Coverage c;
    FT_Glyph bitmapGlyph = glyph;
    // The last argument 0 keeps the caller's glyph alive: the bitmap becomes a new object in
    // bitmapGlyph, which is released here, while the outline stays the caller's to free.
    if (FT_Glyph_To_Bitmap(&bitmapGlyph, FT_RENDER_MODE_NORMAL, nullptr, 0)) {
        throw Error("FreeType cannot render a glyph");
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(bitmapGlyph);
    c.left = bg->left;
    c.top = bg->top;
    c.width = static_cast<int>(bg->bitmap.width);
    c.rows = static_cast<int>(bg->bitmap.rows);
    c.alpha.resize(static_cast<std::size_t>(c.width) * c.rows);
    for (int y = 0; y < c.rows; ++y) {
        // FreeType's rows are pitch bytes apart, which may be more than the width, so rows are
        // copied one by one into the tightly packed mask.
        const unsigned char* row = bg->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bg->bitmap.pitch;
        std::copy_n(row, c.width, &c.alpha[static_cast<std::size_t>(y) * c.width]);
    }
    FT_Done_Glyph(bitmapGlyph);
    return c;
}

// In-place box blur of radius r over a w x h grid.
void boxBlur(std::vector<double>& v, int w, int h, int r) {
    if (r <= 0) return;
    // The blur runs along rows into tmp and then along columns back into v. The second buffer is
    // needed because each window must read values its own pass has not yet changed.
    std::vector<double> tmp(v.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            // Positions past the border repeat the border value, so the divisor is 2r + 1
            // everywhere. With r = 1 the row 0, 1, 0 becomes 1/3, 1/3, 1/3.
            for (int k = -r; k <= r; ++k) sum += v[static_cast<std::size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
            tmp[static_cast<std::size_t>(y) * w + x] = sum / (2 * r + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int k = -r; k <= r; ++k) sum += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
            v[static_cast<std::size_t>(y) * w + x] = sum / (2 * r + 1);
        }
}

// One character on its way to the page. The id is the character code, paintGlyph fills in the
// image and offsets, and packGlyphs sets x and y. A blank character keeps a 0 x 0 image and
// matters through its xadvance alone.
struct Glyph {
    int id;
    Image image;
    int xoffset, yoffset, xadvance;
    int x = 0, y = 0;
};

// How the glyphs are drawn: the outline and the shadow, both in the outline colour.
struct GlyphLook {
    // Stroke width in pixels, possibly fractional; at 0 no stroker is made and the glyph has no
    // outline.
    double outline = 0.0;
    // Red, green and blue; readLook guarantees exactly three entries, which paintGlyph relies on
    // when it indexes them. The shadow uses this colour even when there is no outline.
    std::vector<int> outlineColor;
    double outlineOpacity = 1.0;
    int tracking = 0;
    int shadowDx = 0, shadowDy = 0, shadowBlur = 0;
    double shadowOpacity = 0.0;
};

// Every length of the description is in design units; at `scale` pixels a unit they are
// pixels of the font's own page.
GlyphLook readLook(const Json& desc, const std::string& fntName, int scale) {
    GlyphLook look;
    look.outline = desc.value("outline", 0.0) * scale;
    look.outlineColor = desc.value("outlineColor", std::vector<int>{0, 0, 0});
    look.tracking = desc.value("tracking", 0) * scale;
    look.outlineOpacity = desc.value("outlineOpacity", 1.0);
    const std::vector<int> shadowOffset = desc.value("shadowOffset", std::vector<int>{0, 0});
    // An offset list that does not have exactly two entries counts as no offset rather than as an
    // error.
    look.shadowDx = (shadowOffset.size() == 2 ? shadowOffset[0] : 0) * scale;
    look.shadowDy = (shadowOffset.size() == 2 ? shadowOffset[1] : 0) * scale;
    // The limit applies in design units, before scaling, so the look stays the same at each scale:
    // a blur of 12 becomes 8, which is 16 pixels at scale 2.
    look.shadowBlur = std::clamp(desc.value("shadowBlur", 0), 0, 8) * scale;
    look.shadowOpacity = desc.value("shadowOpacity", 0.0);
    if (look.outlineColor.size() != 3) throw Error(fntName + ": outlineColor needs three values");
    return look;
}

// The picture of one glyph: white fill over the outline over the shadow, on a canvas in
// pen-relative pixels (y down) wide enough for outline and shadow.
void paintGlyph(Glyph& g, const Coverage& body, const Coverage& edge, bool stroked, const GlyphLook& look, int base) {
    // The shadow is cast by the outermost silhouette. Without a stroke the edge mask is empty, so
    // the body has to stand in for it here and in the bounds below.
    const Coverage& shape = stroked ? edge : body;
    const int blur = look.shadowBlur, dx = look.shadowDx, dy = look.shadowDy;
    // Blur widens both sides, while the shadow offset widens just the side it points to. With a
    // body from 1 to 11, an edge from -1 to 13, blur 2 and dx 3, x0 is -3 and x1 is 18, a canvas
    // 21 pixels wide.
    int x0 = std::min(body.left, shape.left) - blur + std::min(0, dx);
    int x1 = std::max(body.left + body.width, shape.left + shape.width) + blur + std::max(0, dx);
    // The masks measure top upwards but the canvas runs downwards, hence the signs. A body with
    // top 20 and 22 rows ends at -(20 - 22) = 2, two pixels below the baseline.
    int y0 = -std::max(body.top, shape.top) - blur + std::min(0, dy);
    int y1 = -std::min(body.top - body.rows, shape.top - shape.rows) + blur + std::max(0, dy);
    const int cw = x1 - x0, ch = y1 - y0;
    std::vector<double> shadow(static_cast<std::size_t>(cw) * ch, 0.0);
    if (look.shadowOpacity > 0) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                shadow[static_cast<std::size_t>(y) * cw + x] = shape.get(x0 + x - dx, y0 + y - dy) / 255.0;
        // A second pass makes the falloff smoother than the straight ramp of a single box.
        boxBlur(shadow, cw, ch, blur);
        boxBlur(shadow, cw, ch, blur);
    }
    g.image = Image(cw, ch);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            int px = x0 + x, py = y0 + y;
            double fa = body.get(px, py) / 255.0;
            // Taking the larger of the two coverages keeps the outline layer at least as solid as
            // the fill above it, so no gap shows along their shared antialiased border.
            double ea = stroked ? std::max(fa, edge.get(px, py) / 255.0) * look.outlineOpacity : 0.0;
            double sa = shadow[static_cast<std::size_t>(y) * cw + x] * look.shadowOpacity;
            // Two source-over steps: the outline over the shadow, then the fill over both. With fa
            // 0.5, ea 0.8 and sa 0.5, under is 0.8 + 0.5 * 0.2 = 0.9 and a is 0.5 + 0.9 * 0.5 =
            // 0.95.
            double under = ea + sa * (1 - ea);
            double a = fa + under * (1 - fa);
            // Skipping empty pixels avoids dividing by zero below; they keep the transparent black
            // the Image constructor gave them.
            if (a <= 0) continue;
            std::uint8_t* o = g.image.at(x, y);
            for (int c = 0; c < 3; ++c) {
                // Dividing by a turns the blended sum back into straight alpha. In the example
                // above, a black outline gives 127.5 / 0.95, stored as 134.
                double v = (255.0 * fa + look.outlineColor[static_cast<std::size_t>(c)] * under * (1 - fa)) / a;
                o[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
            o[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    }
    g.xoffset = x0;
    // The offset counts from the top of the line, not from the baseline: with base 30 and y0 -22
    // the picture starts 8 pixels down.
    g.yoffset = base + y0;
}

// One character, loaded, rasterised (and stroked when there is a stroker) and painted.
Glyph makeGlyph(FT_Face face, FT_Stroker stroker, int code, const GlyphLook& look, int base,
                const std::string& fntName) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Index 0 is the font's missing-glyph shape, so it is refused instead of being drawn as a
    // placeholder box.
    if (index == 0) throw Error(fntName + ": the font has no glyph for character " + std::to_string(code));
    // Embedded bitmaps are ruled out because the stroker needs an outline to work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT)) {
        throw Error(fntName + ": cannot load glyph " + std::to_string(code));
    }
    // Advances are 26.6 fixed point, so 1184 means 18.5 pixels and rounds to 19 before tracking is
    // added.
    int advance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0)) + look.tracking;
    FT_Glyph fill = nullptr;
    if (FT_Get_Glyph(face->glyph, &fill)) throw Error("FreeType cannot copy a glyph");
    Coverage body = rasterise(fill);
    Coverage edge;
    if (stroker) {
        FT_Glyph stroked = nullptr;
        FT_Glyph_Copy(fill, &stroked);
        // The 0 selects the outside border and the 1 frees the copy and puts the stroked glyph in
        // its place. That is why a copy is stroked: fill stays valid, and each pointer is released
        // once.
        if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1)) throw Error("FreeType cannot stroke a glyph");
        edge = rasterise(stroked);
        FT_Done_Glyph(stroked);
    }
    FT_Done_Glyph(fill);

    Glyph g{code, Image(), 0, 0, advance};
    // A space has no pixels, so it is not painted and keeps zero offsets and its advance.
    if (body.width > 0 && body.rows > 0) paintGlyph(g, body, edge, stroker != nullptr, look, base);
    return g;
}

// Shelf packing, tallest first; returns the page height: what the shelves fill, rounded up
// to a multiple of 8 (a power of two would leave a third of the page empty, and a texture's
// every pixel stays in memory while the font is in use).
int packGlyphs(std::vector<Glyph>& glyphs, int pageWidth, int spacing) {
    // Pointers are sorted instead of the glyphs themselves, so the caller's vector stays in
    // character order. The stable sort also keeps equal heights in that order, which makes the
    // layout repeatable.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->image.height > b->image.height; });
    int x = spacing, y = spacing, shelf = 0;
    for (Glyph* g : order) {
        if (g->image.width == 0) continue;
        // The right-hand gap counts too: on a 512 pixel page with spacing 2, a glyph at x 480 fits
        // when it is 30 wide, and at 31 it starts a new shelf.
        if (x + g->image.width + spacing > pageWidth) {
            x = spacing;
            y += shelf + spacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->image.width + spacing;
        shelf = std::max(shelf, g->image.height);
    }
    // For y 100, shelf 21 and spacing 2 the sum 123 rounds up to 128. The floor of 32 also covers
    // a range with nothing but blank characters.
    return std::max(32, (y + shelf + spacing + 7) / 8 * 8);
}

// Pair kerning as the font's shaping rules (GPOS or the old kern table) give it: the
// difference between the first glyph's shaped advance and its own advance.
std::vector<std::string> pairKernings(FT_Face face, int first, int last) {
    std::vector<std::string> kernings;
    // The HarfBuzz font takes its own reference to the face and uses the pixel size set on it, so
    // that size must already be in place.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    for (int a = first; a <= last; ++a) {
        for (int b = first; b <= last; ++b) {
            if (a == ' ' || b == ' ') continue;
            // Each code becomes one byte of UTF-8, which holds for codes below 128; the default
            // range ends at 126.
            const char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
            // A reset also clears direction, script and language, so they are set again for each
            // pair.
            hb_buffer_reset(buffer);
            hb_buffer_add_utf8(buffer, pair, 2, 0, 2);
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
            hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            if (count != 2) continue;  // a ligature: no pair to kern
            // The comparison uses the glyph that shaping chose, which may differ from the
            // character's default one. Values are in 1/64 pixel: a shaped advance of 1100 against
            // 1184 gives -1.31, stored as -1, and anything below half a pixel disappears.
            long amount = std::lround((pos[0].x_advance - hb_font_get_glyph_h_advance(font, info[0].codepoint)) / 64.0);
            if (amount != 0) {
                kernings.push_back("kerning first=" + std::to_string(a) + " second=" + std::to_string(b) +
                                   " amount=" + std::to_string(amount));
            }
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return kernings;
}

}  // namespace

void buildBitmapFont(const Json& desc, const fs::path& outDir, int scale) {
    const std::string fntName = scaledName(desc.at("fnt").get<std::string>(), scale);
    const std::string pngName = scaledName(desc.at("png").get<std::string>(), scale);
    const std::string family = desc.at("family").get<std::string>();
    const std::string style = desc.at("style").get<std::string>();
    const int pixelSize = desc.at("pixelSize").get<int>() * scale;
    const GlyphLook look = readLook(desc, fntName, scale);
    const int first = desc.value("first", 32), last = desc.value("last", 126);
    const int spacing = 2;
    const int pageWidth = desc.value("pageWidth", 512) * scale;

    const fs::path fontFile = findFontFile(family, style);
    Library lib;
    Face face(lib.lib, fontFile);
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize))) {
        throw Error(fntName + ": cannot set the size");
    }
    FT_Stroker stroker = nullptr;
    if (look.outline > 0 && FT_Stroker_New(lib.lib, &stroker)) throw Error("FreeType has no stroker");
    if (stroker) {
        // The radius is 26.6 fixed point, so an outline of 2.5 pixels is passed as 160.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(look.outline * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }

    // The outline is rounded up to whole pixels and added above and below the line. With outline
    // 2.5, ascender 40 and height 50, pad is 3, base 43 and lineHeight 56.
    const int pad = static_cast<int>(std::ceil(look.outline));
    const int ascender = static_cast<int>(std::lround(face.face->size->metrics.ascender / 64.0));
    const int lineHeight = static_cast<int>(std::lround(face.face->size->metrics.height / 64.0)) + 2 * pad;
    const int base = ascender + pad;

    std::vector<Glyph> glyphs;
    for (int code = first; code <= last; ++code)
        glyphs.push_back(makeGlyph(face.face, stroker, code, look, base, fntName));
    // The stroker belongs to the library, so it has to go before lib is destroyed at the end of
    // the function.
    if (stroker) FT_Stroker_Done(stroker);

    const int pageHeight = packGlyphs(glyphs, pageWidth, spacing);
    Image page(pageWidth, pageHeight);
    for (const Glyph& g : glyphs) {
        for (int gy = 0; gy < g.image.height; ++gy) {
            // Pixels are copied, not blended, which works because packed rectangles do not
            // overlap. Blank glyphs have height 0 and never get here.
            std::copy_n(g.image.at(0, gy), g.image.width * 4, page.at(g.x, g.y + gy));
        }
    }
    writePng(outDir / pngName, page);

    std::ostringstream fnt;
    fnt << "info face=\"" << family << "\" size=" << pixelSize << " bold=" << (style.find("Bold") != std::string::npos)
        << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" << spacing << ','
        << spacing << " outline=" << pad << '\n';
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth << " scaleH=" << pageHeight
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << pngName << "\"\n";
    fnt << "chars count=" << glyphs.size() << '\n';
    for (const Glyph& g : glyphs) {
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.image.width
            << " height=" << g.image.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    const std::vector<std::string> kernings = pairKernings(face.face, first, last);
    if (!kernings.empty()) {
        fnt << "kernings count=" << kernings.size() << '\n';
        for (const std::string& k : kernings) fnt << k << '\n';
    }
    // The description is written last, after the picture it names is in place.
    writeFile(outDir / fntName, fnt.str());
}

namespace {

// Runs a program with arguments (no shell) and waits for it; throws when it fails.
void runTool(const std::vector<std::string>& args, const std::string& what) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the child's start; the cast is
    // there because posix_spawn takes non-const char pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH,
    // so args[0] must be a path to the program.
    if (int e = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); e != 0) {
        throw Error(what + ": cannot start " + args[0] + ": " + std::strerror(e));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child is still running, so EINTR just waits
        // again.
        if (errno != EINTR) throw Error(what + ": cannot wait for " + args[0] + ": " + std::strerror(errno));
    }
    // A child ended by a signal has no exit code and is reported as status -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw Error(what + ": " + args[0] + " failed (status " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }
}

}  // namespace

void copyTrueTypeFont(const Json& desc, const fs::path& outDir, const std::string& subsetTool) {
    const std::string file = desc.at("file").get<std::string>();
    const fs::path source = findFontFile(desc.at("family").get<std::string>(), desc.at("style").get<std::string>());
    Library lib;
    {
        Face face(lib.lib, source);
        FT_ULong length = 0;
        // With a null buffer and length 0, FreeType only reports the table's size. Fonts with CFF
        // outlines have no glyf table and are refused here.
        if (!FT_IS_SFNT(face.face) || FT_Load_Sfnt_Table(face.face, TTAG_glyf, 0, nullptr, &length) != 0 ||
            length == 0) {
            throw Error(source.string() + " is not a TrueType-outline font");
        }
    }
    if (!desc.contains("unicodes")) {
        writeFile(outDir / file, readText(source));
        return;
    }
    // Only the characters the game can show: the font's other scripts stay out of the
    // game's memory. Names (copyright and licence) and layout features are kept.
    if (subsetTool.empty())
        throw Error(file + ": a subset needs --subset-tool PATH (pyftsubset, Debian package fonttools)");
    const std::string unicodes = desc.at("unicodes").get<std::string>();
    // The tool writes to a temporary name beside the target, so the final name receives nothing
    // until the subset has been checked.
    fs::path tmp = outDir / file;
    tmp += ".subset.tmp";
    std::string bytes;
    try {
        runTool({subsetTool, source.string(), "--unicodes=" + unicodes, "--output-file=" + tmp.string(),
                 "--layout-features=*", "--name-IDs=*", "--name-legacy", "--name-languages=*", "--notdef-outline",
                 "--recommended-glyphs"},
                file);
        bytes = readText(tmp);
    } catch (const Error&) {
        std::error_code ignored;
        // The error code overload keeps a failed removal from replacing the exception that is
        // being passed on.
        fs::remove(tmp, ignored);
        throw;
    }
    fs::remove(tmp);
    FT_Face subset = nullptr;
    // FreeType reads from the given memory without copying it, so bytes must stay alive and
    // unchanged until FT_Done_Face.
    if (FT_New_Memory_Face(lib.lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           0, &subset)) {
        throw Error(file + ": FreeType cannot open the subset " + subsetTool + " wrote");
    }
    // Whatever unicodes asks for, the result must still cover printable ASCII apart from the
    // space. This face has no owning wrapper, so it is released by hand before the throw.
    for (FT_ULong c = 0x21; c <= 0x7e; ++c) {
        if (FT_Get_Char_Index(subset, c) == 0) {
            FT_Done_Face(subset);
            throw Error(file + ": the subset lost character " + std::to_string(c));
        }
    }
    FT_Done_Face(subset);
    writeFile(outDir / file, bytes);
}

}  // namespace assetgen
