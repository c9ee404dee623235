// dravolin-assetgen: turns the editable sources under assets/ into the game's files.
//
//   dravolin-assetgen [--subset-tool PYFTSUBSET] SOURCE_DIR OUT_DIR
//                                                     every picture, the sprite sheet and its plist,
//                                                     the bitmap font (each at scales 1, 2 and 3), the TrueType font
//                                                     (cut to the characters the game shows), the sounds
//   dravolin-assetgen --preview SOURCE_DIR ASSET_DIR PREVIEW_DIR
//                                                     contact sheet and screen mock-ups made from
//                                                     the generated files
#include "assetgen.h"

#include <iostream>

namespace assetgen {
namespace {

Json loadJson(const fs::path& path) {
    try {
        return Json::parse(readText(path));
    } catch (const Json::exception& e) {
        throw Error(path.string() + ": " + e.what());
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
