// Shared pieces of the asset generator: images, file output and the individual builders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Any problem with a source or an output; main() prints it and exits non-zero.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An RGBA picture with straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

std::string readText(const fs::path& path);
// Writes through a temporary file and a rename, so a failed run never leaves half a file.
void writeFile(const fs::path& path, const std::string& bytes);
void writePng(const fs::path& path, const Image& image);
Image readPng(const fs::path& path);

// Replaces every "{{name}}" of text by vars[name]; a value "file:REL" inserts the file REL
// (relative to sourceRoot). An unknown placeholder is an error.
std::string expandTemplate(const std::string& text, const std::map<std::string, std::string>& vars,
                           const fs::path& sourceRoot);

// Rasterises SVG text to exactly width x height pixels (the document is scaled to fit).
Image renderSvg(const std::string& svg, int width, int height, const std::string& what);

// Finds the file of an installed font by family and style and checks that fontconfig did not
// fall back to another family.
fs::path findFontFile(const std::string& family, const std::string& style);

// Every picture, the sprite sheet and the bitmap font are written at these scales (pixels
// per design unit) from their vector sources: "name.png", "name@2x.png", "name@3x.png".
inline constexpr int kScales[] = {1, 2, 3};
// "dir/name.ext" at a scale: "dir/name@2x.ext" (scale 1: the name as it is).
std::string scaledName(const std::string& name, int scale);

// Builders; each reads its part of the manifest and writes its files into outDir, at one
// scale (every size of the manifest, in design units, times that scale).
struct SheetFrame {
    std::string name;
    int x, y, w, h;
};
std::vector<SheetFrame> buildSpriteSheet(const Json& desc, const fs::path& sourceRoot, const fs::path& outDir,
                                         int scale);
void buildBitmapFont(const Json& desc, const fs::path& outDir, int scale);
// With "unicodes" in desc, keeps only those characters (subsetTool: the path of pyftsubset).
void copyTrueTypeFont(const Json& desc, const fs::path& outDir, const std::string& subsetTool);
void buildSound(const Json& sound, const std::string& what, const fs::path& outPath);

// Contact sheet and board mock-ups made from the generated files, for people to look at.
void buildPreviews(const Json& manifest, const fs::path& assetDir, const fs::path& previewDir);

}  // namespace assetgen
