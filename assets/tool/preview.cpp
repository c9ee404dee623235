// Pictures of the generated art for people to judge: a contact sheet of every picture, and the
// pieces on board cells at their real size with their marks. The screens themselves are the
// headless game's own screenshots (the dravolin_screenshots step: build/packaging/screenshots/),
// never redrawn here. Design units are pixels (640 wide).
#include "assetgen.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <cairo.h>

namespace assetgen {
namespace {

// Draws two PNGs from assets that were generated beforehand: a contact sheet of whole pictures and
// a close-up of pieces on hexagonal cells. buildPreviews owns one Assets cache and lends it to
// both drawings, so a picture used twice is decoded once. Pixels go from a cached Image through a
// temporary Surface, which converts them for cairo, and then onto the page. The close-up finds its
// pieces in the sprite sheet by reading rectangles back from the plist. Its helpers take y upwards
// from the bottom of a kH-high screen and flip it for cairo, while the contact sheet works
// directly in cairo's top-down pixels.
constexpr int kW = 640, kH = 1136;

// Owns one cairo surface holding a converted copy of an Image. Copying is deleted because two
// owners would each destroy the same surface.
struct Surface {
    cairo_surface_t* s = nullptr;
    explicit Surface(const Image& img, const double tint[3] = nullptr) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < img.height; ++y) {
            // The stride is in bytes and cairo may pad rows, so each row start is computed from it
            // and not from the width.
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = img.at(x, y);
                unsigned a = p[3];
                double t0 = tint ? tint[0] : 1, t1 = tint ? tint[1] : 1, t2 = tint ? tint[2] : 1;
                // ARGB32 wants colour premultiplied by alpha, while the Image holds straight
                // alpha. A red of 200 at alpha 128 becomes 200 * 128 / 255 = 100, truncated. A
                // tint above 1 could push a channel past its alpha or into the neighbouring bits.
                unsigned r = static_cast<unsigned>(p[0] * t0 * a / 255), g = static_cast<unsigned>(p[1] * t1 * a / 255),
                         b = static_cast<unsigned>(p[2] * t2 * a / 255);
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // The pixels were written behind cairo's back, so it has to be told before the surface is
        // used as a source.
        cairo_surface_mark_dirty(s);
    }
    ~Surface() { cairo_surface_destroy(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Draws (a part of) a picture centred on a design point (origin lower-left).
void drawCentered(cairo_t* cr, cairo_surface_t* s, int sx, int sy, int sw, int sh, double x, double y, double scale,
                  double alpha = 1.0) {
    cairo_save(cr);
    // Moves the origin to the picture's centre before scaling, so the picture grows around that
    // point and the position itself isn't scaled.
    cairo_translate(cr, x, kH - y);
    cairo_scale(cr, scale, scale);
    // The clip keeps neighbouring frames of a sprite sheet out of the drawing; without it the
    // paint call would show the whole sheet.
    cairo_rectangle(cr, -sw / 2.0, -sh / 2.0, sw, sh);
    cairo_clip(cr);
    // Shifts the sheet so that its pixel (sx, sy) lands on the clip's top-left corner. With sx =
    // 34 and sw = 40 the sheet starts at -54, which puts column 34 at -20, the left edge of the
    // clip.
    cairo_set_source_surface(cr, s, -sw / 2.0 - sx, -sh / 2.0 - sy);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

struct Assets {
    fs::path dir;
    std::map<std::string, Image> images;
    // Loads on first request and keeps the image for the life of the cache. References to std::map
    // elements survive later insertions, so a caller may hold one picture while fetching others.
    const Image& get(const std::string& name) {
        auto it = images.find(name);
        if (it == images.end()) it = images.emplace(name, readPng(dir / name)).first;
        return it->second;
    }
    void draw(cairo_t* cr, const std::string& name, double x, double y, double scale = 1, double alpha = 1) {
        const Image& img = get(name);
        Surface s(img);
        drawCentered(cr, s.s, 0, 0, img.width, img.height, x, y, scale, alpha);
    }
};

struct Rect {
    int x, y, w, h;
};

// Reads the frame rectangles of the named frames back from the generated plist.
std::map<std::string, Rect> readPlistFrames(const fs::path& plist, const Json& sheet) {
    // Relies on the order in which plistText writes things: the frame's name, then its "frame"
    // key, then the rectangle string. Each search starts where the last one stopped, so a
    // rectangle is taken from behind its own name.
    std::map<std::string, Rect> frames;
    const std::string text = readText(plist);
    for (const Json& f : sheet.at("frames")) {
        const std::string name = f.at("name").get<std::string>();
        std::size_t pos = text.find("<key>" + name + "</key>");
        if (pos == std::string::npos) throw Error(plist.string() + " lacks frame " + name);
        pos = text.find("<key>frame</key>", pos);
        pos = text.find("<string>", pos);
        Rect r{};
        // A failed find gives npos, and searching from npos fails again, so this one test covers
        // both lookups above. The 8 skips "<string>", and "{{2,2},{40,44}}" then yields x 2, y 2,
        // w 40, h 44.
        if (pos == std::string::npos ||
            std::sscanf(text.c_str() + pos + 8, "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) != 4) {
            throw Error(plist.string() + ": bad frame " + name);
        }
        frames[name] = r;
    }
    return frames;
}

void tileBackground(cairo_t* cr, Assets& assets) {
    const Image& tile = assets.get("bg_pattern_1.png");
    Surface s(tile);
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s.s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    // Tiles start at the lower-left corner of the screen.
    cairo_matrix_t m;
    // A pattern matrix maps page positions to tile positions. For a tile 100 high, 1136 % 100 = 36
    // gives an offset of 64, so page row 0 shows tile row 64 and row 1135 shows row 99, the tile's
    // last. An exact multiple shifts by a whole tile, which repeats to the same picture.
    cairo_matrix_init_translate(&m, 0, tile.height - (kH % tile.height));
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void hexCell(cairo_t* cr, double x, double y, double radius) {
    for (int i = 0; i < 6; ++i) {
        // Corners lie at -30, 30, 90 degrees and so on, which puts one at the top. At radius 44
        // the cell is 2 * 44 * cos 30 = 76.21 wide, the column step used in piecesCloseUp; the row
        // step of 66 is 1.5 radii.
        double a = (60.0 * i - 30.0) * 3.14159265358979 / 180.0;
        double px = x + radius * std::cos(a), py = kH - (y + radius * std::sin(a));
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.65, 0.6, 0.65, 0.7);
    // Keeps the path alive after filling, since the stroke below outlines the same hexagon.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 2 * radius / 44);
    cairo_stroke(cr);
}

// Axial coordinates (q, r) of a hexagon board with `side` cells to a side, pointy-top cells,
// laid out as the board layer does: scaled so that its widest row spans the screen, centred
// vertically.
struct Board {
    int side;
    double scale() const { return kW / ((2 * side - 1) * 76.21); }
    std::pair<double, double> at(int q, int r) const {
        int n = side - 1;
        double s = scale(), boardH = (2 * side - 1) * 66.0;
        double bx = 76.21 * (q + r / 2.0 + n) + 76.21 / 2, by = 66.0 * (r + n) + 44;
        return {s * bx, (kH - boardH * s) / 2 + s * by};
    }
    bool inside(int q, int r) const {
        int n = side - 1;
        return std::abs(q) <= n && std::abs(r) <= n && std::abs(q + r) <= n;
    }
};

void saveSurface(cairo_surface_t* s, const fs::path& path) {
    // Cairo reports failure through a status and doesn't throw, so it is turned into an Error here
    // to reach the caller.
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw Error("cannot write " + path.string());
    }
}

// The pieces at their real size on cells of radius 44: each frame at scale 1.1, the selected
// piece at 1.32, flashes at two stages of their growth, the guide pointer over a piece.
void piecesCloseUp(cairo_t* cr, const Json& manifest, Assets& assets, const fs::path& assetDir) {
    tileBackground(cr, assets);
    Surface sheet(assets.get(manifest.at("sheet").at("png").get<std::string>()));
    auto frames = readPlistFrames(assetDir / manifest.at("sheet").at("plist").get<std::string>(), manifest.at("sheet"));
    struct Cell {
        double col, row;
        const char* frame;
        double scale;
        // Scale at which the highlight picture is drawn under the piece; 0 means no highlight.
        double flash;
    };
    const Cell cells[] = {
        {0, 0, "white", 1.1, 0}, {1, 0, "black", 1.1, 0},    {2, 0, "lv1", 1.1, 0},        {3, 0, "lv2", 1.1, 0},
        {4, 0, "empty", 1.1, 0}, {0.5, 1, "white", 1.32, 0}, {1.5, 1, "black", 1.1, 0.99}, {2.5, 1, "white", 1.1, 0.5},
        {3.5, 1, "lv2", 1.1, 0}, {4.5, 1, "white", 1.1, 0},
    };
    // The drawing helpers subtract y from kH again, so kH cancels out and row 1 lands 80 + 66 =
    // 146 pixels below the top. That is why these positions fit a surface only 230 high.
    auto pos = [](const Cell& c) { return std::make_pair(60 + 76.21 * c.col, kH - 80 - 66 * c.row); };
    for (const Cell& c : cells) {
        auto [x, y] = pos(c);
        hexCell(cr, x, y, 44);
        if (c.flash > 0) assets.draw(cr, "img_forcusing_hexnode.png", x, y, c.flash);
    }
    // Pieces get their own pass after all cells and highlights, because a later cell's fill would
    // otherwise cover the overlapping edge of an enlarged neighbour.
    for (const Cell& c : cells) {
        auto [x, y] = pos(c);
        const Rect& r = frames.at(c.frame);
        drawCentered(cr, sheet.s, r.x, r.y, r.w, r.h, x, y, c.scale);
    }
    // Index 9 is the last entry of the table, the white piece at column 4.5; adding or reordering
    // cells can move the pointer to another piece.
    auto [gx, gy] = pos(cells[9]);
    assets.draw(cr, "img_point_to_guide.png", gx, gy);
}

// Measures first and draws second, because the surface height must be known before anything is
// painted. The manifest must contain pictures, a sheet and bitmapFonts, as at() throws when a key
// is missing.
void contactSheet(const Json& manifest, Assets& assets, const fs::path& out) {
    std::vector<std::string> names;
    for (const Json& p : manifest.at("pictures")) names.push_back(p.at("file").get<std::string>());
    names.push_back(manifest.at("sheet").at("png").get<std::string>());
    for (const Json& f : manifest.at("bitmapFonts")) names.push_back(f.at("png").get<std::string>());
    const int cellW = 300, cols = 4;
    std::vector<int> rowH;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % cols == 0) rowH.push_back(0);
        const Image& img = assets.get(names[i]);
        // A row is as tall as its tallest picture, capped at 560, plus 40 for margin and label:
        // heights 300 and 1136 in one row give 600.
        rowH.back() = std::max(rowH.back(), std::min(img.height, 560) + 40);
    }
    int height = 0;
    for (int h : rowH) height += h;
    cairo_surface_t* out_s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cellW * cols, height);
    cairo_t* cr = cairo_create(out_s);
    for (int y = 0; y < height; y += 16)
        for (int x = 0; x < cellW * cols; x += 16) {
            // The checkerboard makes transparent areas of the pictures visible.
            bool dark = ((x + y) / 16) % 2;
            cairo_set_source_rgb(cr, dark ? 0.75 : 0.85, dark ? 0.75 : 0.85, dark ? 0.75 : 0.85);
            cairo_rectangle(cr, x, y, 16, 16);
            cairo_fill(cr);
        }
    int top = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // On entering a new row, adds the height of the row just finished; picture 4 moves down by
        // rowH[0].
        if (i > 0 && i % cols == 0) top += rowH[i / cols - 1];
        const Image& img = assets.get(names[i]);
        Surface s(img);
        // Shrinks to fit but never enlarges. A 640x1136 picture has the limits 290 / 640 = 0.453
        // and 560 / 1136 = 0.493, so the width decides.
        double scale = std::min({1.0, (cellW - 10.0) / img.width, 560.0 / img.height});
        cairo_save(cr);
        cairo_translate(cr, static_cast<double>(i % cols) * cellW + 5, top + 5);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, s.s, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string label = names[i] + "  " + std::to_string(img.width) + "x" + std::to_string(img.height);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, static_cast<double>(i % cols) * cellW + 5, top + rowH[i / cols] - 12);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    saveSurface(out_s, out);
    cairo_surface_destroy(out_s);
}

}  // namespace

void buildPreviews(const Json& manifest, const fs::path& assetDir, const fs::path& previewDir) {
    // The cache resolves names against the generated assets, while the manifest comes from the
    // sources, so both must describe the same build.
    Assets assets{assetDir, {}};
    contactSheet(manifest, assets, previewDir / "contact_sheet.png");
    {
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 440, 230);
        cairo_t* cr = cairo_create(surf);
        piecesCloseUp(cr, manifest, assets, assetDir);
        cairo_destroy(cr);
        saveSurface(surf, previewDir / "pieces.png");
        cairo_surface_destroy(surf);
    }
}

}  // namespace assetgen
