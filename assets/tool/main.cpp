// dravolin-assetgen: turns the editable sources under assets/ into the game's files.
//
//   dravolin-assetgen [--subset-tool PYFTSUBSET] SOURCE_DIR OUT_DIR
//                                                     every picture, the sprite sheet and its plist,
//                                                     the bitmap font (each at scales 1, 2 and 3), the TrueType font
//                                                     (cut to the characters the game shows), the sounds,
//                                                     the window icon at each of its pixel sizes
//   dravolin-assetgen --preview SOURCE_DIR ASSET_DIR PREVIEW_DIR
//                                                     contact sheet and screen mock-ups made from
//                                                     the generated files
#include "assetgen.h"

#include <cstring>
#include <iostream>
#include <sstream>

namespace assetgen {
namespace {

Json loadJson(const fs::path& path) {
    try {
        return Json::parse(readText(path));
    } catch (const Json::exception& e) {
        throw Error(path.string() + ": " + e.what());
    }
}

// The root <svg> element of `svg` showing only `viewBox` (its width and height made to match,
// so the document keeps the view's aspect).
std::string cropSvg(const std::string& svg, const std::string& viewBox, const std::string& what) {
    const std::size_t open = svg.find("<svg ");
    const std::size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) throw Error(what + ": no <svg> element to crop");
    std::istringstream parts(viewBox);
    double x = 0, y = 0, w = 0, h = 0;
    if (!(parts >> x >> y >> w >> h) || w <= 0 || h <= 0) throw Error(what + ": bad viewBox \"" + viewBox + "\"");
    std::string element = svg.substr(open, close - open);
    for (const char* attribute : {" width=\"", " height=\"", " viewBox=\""}) {
        const std::size_t at = element.find(attribute);
        if (at == std::string::npos) continue;
        const std::size_t end = element.find('"', at + std::strlen(attribute));
        if (end == std::string::npos) throw Error(what + ": unclosed attribute in <svg>");
        element.erase(at, end + 1 - at);
    }
    std::ostringstream sized;
    sized << element << " width=\"" << w << "\" height=\"" << h << "\" viewBox=\"" << viewBox << "\"";
    return svg.substr(0, open) + sized.str() + svg.substr(close);
}

// The window icons: one square PNG per size, "PREFIX<size>.png", at exactly that many
// pixels (no @2x variants: the window manager asks for pixels).
void buildWindowIcons(const Json& desc, const fs::path& sourceRoot, const fs::path& outDir) {
    const std::string source = desc.at("svg").get<std::string>();
    const std::string svg = cropSvg(readText(sourceRoot / source), desc.at("viewBox").get<std::string>(), source);
    for (const Json& size : desc.at("sizes")) {
        const int side = size.get<int>();
        const std::string name = desc.at("prefix").get<std::string>() + std::to_string(side) + ".png";
        writePng(outDir / name, renderSvg(svg, side, side, name));
    }
}

void generateAssets(const fs::path& sourceRoot, const fs::path& outDir, const std::string& subsetTool) {
    const Json manifest = loadJson(sourceRoot / "manifest.json");
    fs::create_directories(outDir);

    for (const Json& pic : manifest.value("pictures", Json::array())) {
        const std::string file = pic.at("file").get<std::string>();
        std::map<std::string, std::string> vars = pic.value("vars", std::map<std::string, std::string>{});
        std::string svg = expandTemplate(readText(sourceRoot / pic.at("svg").get<std::string>()), vars, sourceRoot);
        const int w = pic.at("size").at(0).get<int>(), h = pic.at("size").at(1).get<int>();
        for (int scale : kScales) {
            const std::string name = scaledName(file, scale);
            writePng(outDir / name, renderSvg(svg, w * scale, h * scale, name));
        }
    }
    for (int scale : kScales) {
        if (manifest.contains("sheet")) buildSpriteSheet(manifest.at("sheet"), sourceRoot, outDir, scale);
        for (const Json& font : manifest.value("bitmapFonts", Json::array())) buildBitmapFont(font, outDir, scale);
    }
    for (const Json& icon : manifest.value("windowIcons", Json::array())) buildWindowIcons(icon, sourceRoot, outDir);
    for (const Json& font : manifest.value("fonts", Json::array())) copyTrueTypeFont(font, outDir, subsetTool);
    for (const Json& notice : manifest.value("notices", Json::array())) {
        std::string text;
        for (const Json& part : notice.at("from")) text += readText(sourceRoot / part.get<std::string>()) + "\n";
        writeFile(outDir / notice.at("file").get<std::string>(), text);
    }
    for (const Json& sound : manifest.value("sounds", Json::array())) {
        const std::string file = sound.at("file").get<std::string>();
        buildSound(loadJson(sourceRoot / sound.at("source").get<std::string>()), file, outDir / file);
    }
}

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv) {
    using namespace assetgen;
    try {
        if (argc == 5 && std::string(argv[1]) == "--preview") {
            fs::create_directories(argv[4]);
            buildPreviews(loadJson(fs::path(argv[2]) / "manifest.json"), argv[3], argv[4]);
            return 0;
        }
        std::string subsetTool;
        if (argc >= 3 && std::string(argv[1]) == "--subset-tool") {
            subsetTool = argv[2];
            argc -= 2;
            argv += 2;
        }
        if (argc != 3) {
            std::cerr << "usage: dravolin-assetgen [--subset-tool PYFTSUBSET] SOURCE_DIR OUT_DIR\n"
                         "       dravolin-assetgen --preview SOURCE_DIR ASSET_DIR PREVIEW_DIR\n";
            return 2;
        }
        generateAssets(argv[1], argv[2], subsetTool);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "dravolin-assetgen: " << e.what() << '\n';
        return 1;
    }
}
