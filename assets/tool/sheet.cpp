// Packs the piece frames into one texture and describes them in an XML property list.
#include "assetgen.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace assetgen {
namespace {

// Renders each frame of the sheet description, packs the results into one texture and writes that
// texture with a matching plist. buildSpriteSheet drives the steps: render at the requested scale,
// order by height, try sheet sizes with pack until one holds everything, copy with blitExtruded,
// then write both files. A Placed refers to its frame by index into the image list, so packing may
// use its own order while names and the returned frames keep the order of the description.
// Positions can be filled in only after a packing attempt has succeeded.
struct Placed {
    std::size_t frame;
    int x, y;  // top-left of the frame itself, inside its padding
};

// Shelf packing into a power-of-two sheet of the given width; returns false when it overflows.
bool pack(const std::vector<Image>& images, const std::vector<std::size_t>& order, int pad, int width, int maxHeight,
          std::vector<Placed>& placed, int& usedHeight) {
    // Starts afresh on each call, because an earlier failed attempt may have left placements
    // behind.
    placed.clear();
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        int w = images[i].width + 2 * pad, h = images[i].height + 2 * pad;
        if (w > width) return false;
        // Opens a new shelf when the frame would cross the right edge. In a sheet 64 wide, frames
        // of 28 with padding 2 take 32 each: two fill a shelf exactly and the third starts the
        // next one.
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        placed.push_back({i, x + pad, y + pad});
        x += w;
        // A shelf is as high as its tallest padded frame. Taking frames in descending height
        // wastes little space, since the first one on a shelf sets its height.
        shelf = std::max(shelf, h);
    }
    usedHeight = y + shelf;
    return usedHeight <= maxHeight;
}

// Copies a frame into the sheet and repeats its border pixels into the padding, so that
// filtering at the frame's edge never samples a neighbour.
void blitExtruded(Image& sheet, const Image& frame, int fx, int fy, int pad) {
    for (int y = -pad; y < frame.height + pad; ++y) {
        for (int x = -pad; x < frame.width + pad; ++x) {
            // Clamping maps padding positions to the nearest border pixel: with a width of 10 and
            // pad 2, x = -2 reads column 0 and x = 11 reads column 9. The frame needs at least one
            // pixel each way, and fx and fy must be at least pad.
            int sx = std::clamp(x, 0, frame.width - 1), sy = std::clamp(y, 0, frame.height - 1);
            std::copy_n(frame.at(sx, sy), 4, sheet.at(fx + x, fy + y));
        }
    }
}

// The preview's readPlistFrames parses this exact brace layout, so the two have to change
// together.
std::string rectString(int x, int y, int w, int h) {
    std::ostringstream s;
    s << "{{" << x << ',' << y << "},{" << w << ',' << h << "}}";
    return s.str();
}

// The frame list in the property-list form the engine's frame cache reads.
std::string plistText(const std::vector<SheetFrame>& frames, const std::string& pngName, int sheetW, int sheetH) {
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n"
             "<dict>\n"
             "    <key>frames</key>\n"
             "    <dict>\n";
    // Frames are stored untrimmed and unrotated, so the offset is zero and the source size equals
    // the frame size.
    for (const SheetFrame& f : frames) {
        plist << "        <key>" << f.name << "</key>\n"
              << "        <dict>\n"
              << "            <key>frame</key>\n"
              << "            <string>" << rectString(f.x, f.y, f.w, f.h) << "</string>\n"
              << "            <key>offset</key>\n"
              << "            <string>{0,0}</string>\n"
              << "            <key>rotated</key>\n"
              << "            <false/>\n"
              << "            <key>sourceColorRect</key>\n"
              << "            <string>" << rectString(0, 0, f.w, f.h) << "</string>\n"
              << "            <key>sourceSize</key>\n"
              << "            <string>{" << f.w << ',' << f.h << "}</string>\n"
              << "        </dict>\n";
    }
    plist << "    </dict>\n"
             "    <key>metadata</key>\n"
             "    <dict>\n"
             "        <key>format</key>\n"
             "        <integer>2</integer>\n"
             "        <key>realTextureFileName</key>\n"
             "        <string>"
          << pngName
          << "</string>\n"
             "        <key>size</key>\n"
             "        <string>{"
          << sheetW << ',' << sheetH
          << "}</string>\n"
             "        <key>textureFileName</key>\n"
             "        <string>"
          << pngName
          << "</string>\n"
             "    </dict>\n"
             "</dict>\n"
             "</plist>\n";
    return plist.str();
}

}  // namespace

std::vector<SheetFrame> buildSpriteSheet(const Json& desc, const fs::path& sourceRoot, const fs::path& outDir,
                                         int scale) {
    const std::string pngName = scaledName(desc.at("png").get<std::string>(), scale);
    const std::string plistName = scaledName(desc.at("plist").get<std::string>(), scale);
    // Padding grows with the scale, so the default of 2 becomes 6 pixels at scale 3.
    const int pad = desc.value("padding", 2) * scale;

    std::vector<std::string> names;
    std::vector<Image> images;
    for (const Json& f : desc.at("frames")) {
        std::string name = f.at("name").get<std::string>();
        int w = f.at("size").at(0).get<int>(), h = f.at("size").at(1).get<int>();
        // Rejects empty frames early, because blitExtruded has no border pixel to repeat in them.
        if (w <= 0 || h <= 0) throw Error("frame " + name + " has no size");
        w *= scale;
        h *= scale;
        if (f.contains("svg")) {
            std::map<std::string, std::string> vars = f.value("vars", std::map<std::string, std::string>{});
            std::string svg = expandTemplate(readText(sourceRoot / f.at("svg").get<std::string>()), vars, sourceRoot);
            images.push_back(renderSvg(svg, w, h, "frame " + name));
        } else {
            // A frame without an svg still takes up room and gets a plist entry, so it can be
            // looked up by name like the others.
            images.emplace_back(w, h);  // fully transparent
        }
        names.push_back(std::move(name));
    }

    // Sorts indices and leaves the images in place, so names and images stay paired. The stable
    // sort keeps equal heights in description order, which makes the layout repeatable.
    std::vector<std::size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return images[a].height > images[b].height; });

    std::vector<Placed> placed;
    int sheetW = 0, sheetH = 0;
    // Tries the narrowest sheet first and raises the height up to the width, so a sheet is never
    // taller than wide. If the shelves need 100 rows at width 256, heights 32 and 64 fail and 128
    // is taken. A sheetW of 0 means nothing has fitted yet, and the break leaves placed holding
    // the successful layout.
    for (int w = 32; w <= 4096 && sheetW == 0; w *= 2) {
        for (int h = 32; h <= w; h *= 2) {
            int used = 0;
            if (pack(images, order, pad, w, h, placed, used)) {
                sheetW = w;
                sheetH = h;
                break;
            }
        }
    }
    if (sheetW == 0) throw Error("sprite frames do not fit in a 4096 sheet");

    Image sheet(sheetW, sheetH);
    std::vector<SheetFrame> frames(images.size());
    for (const Placed& p : placed) {
        blitExtruded(sheet, images[p.frame], p.x, p.y, pad);
        // Stored by frame index and not in packing order; the rectangle excludes the padding.
        frames[p.frame] = {names[p.frame], p.x, p.y, images[p.frame].width, images[p.frame].height};
    }
    writePng(outDir / pngName, sheet);

    writeFile(outDir / plistName, plistText(frames, pngName, sheetW, sheetH));
    return frames;
}

}  // namespace assetgen
