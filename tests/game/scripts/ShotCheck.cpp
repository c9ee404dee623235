// shot_check — looks at the pixels of the screenshots of the scripted whole-game runs.
//
//   shot_check PROBES SHOT_DIR
//
// PROBES is written by whole_game_gen while it plays the runs in-process, one line a probe:
//   NAME same                the app's SHOT_DIR/NAME shows what the generator's gen-NAME
//                            showed (at most 0.1 % of the pixels differ) and is no flat frame
//   NAME X Y white|black|empty   the pixel at (X, Y) (pixels, origin top left) shows a white
//                            piece, a black piece or an empty cell
// Prints one line per failed probe and exits 1 when any failed, 2 on bad input.
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Image {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    const unsigned char* at(int x, int y) const { return pixels.get() + (static_cast<size_t>(y) * width + x) * 4; }
};

bool load(const std::string& path, Image& image) {
    int channels = 0;
    image.pixels.reset(stbi_load(path.c_str(), &image.width, &image.height, &channels, 4));
    return image.pixels != nullptr;
}

// A black frame, a frame of one colour, or one with barely anything drawn.
bool looksFlat(const Image& image) {
    std::set<unsigned> colours;
    for (int y = 0; y < image.height; y += 4) {
        for (int x = 0; x < image.width; x += 4) {
            const unsigned char* p = image.at(x, y);
            colours.insert(static_cast<unsigned>(p[0]) << 16 | static_cast<unsigned>(p[1]) << 8 | p[2]);
            if (colours.size() > 32) return false;
        }
    }
    return true;
}

std::string checkSame(const Image& app, const Image& generated) {
    if (app.width != generated.width || app.height != generated.height) return "another size than the generator's";
    if (looksFlat(app)) return "a flat frame (fewer than 33 colours)";
    size_t differing = 0;
    for (int y = 0; y < app.height; ++y) {
        for (int x = 0; x < app.width; ++x) {
            const unsigned char* a = app.at(x, y);
            const unsigned char* g = generated.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[c] - g[c]) > 2) {
                    ++differing;
                    break;
                }
            }
        }
    }
    const size_t total = static_cast<size_t>(app.width) * static_cast<size_t>(app.height);
    if (differing * 1000 > total) return std::to_string(differing) + " pixels differ from the generator's";
    return "";
}

std::string checkPixel(const Image& image, int x, int y, const std::string& kind) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return "probe outside the picture";
    const unsigned char* p = image.at(x, y);
    const int low = std::min({p[0], p[1], p[2]});
    const int high = std::max({p[0], p[1], p[2]});
    bool ok = false;
    if (kind == "white") ok = low >= 200;
    if (kind == "black") ok = high <= 110;
    if (kind == "empty") ok = low > 110 && high < 235;  // the grey cell, no piece on it
    if (ok) return "";
    const std::string expected = kind == "empty" ? "an empty cell" : "a " + kind + " piece";
    char text[96];
    std::snprintf(text, sizeof text, "shows %d,%d,%d where %s belongs", p[0], p[1], p[2], expected.c_str());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shot_check PROBES SHOT_DIR\n");
        return 2;
    }
    std::ifstream probes(argv[1]);
    if (!probes) {
        std::fprintf(stderr, "shot_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string dir = std::string(argv[2]) + "/";
    std::map<std::string, Image> shots;
    int failures = 0, checked = 0;
    std::string line;
    while (std::getline(probes, line)) {
        std::istringstream words(line);
        std::string name, what;
        if (!(words >> name >> what)) continue;
        Image& image = shots[name];
        if (!image.pixels && !load(dir + name, image)) {
            std::printf("FAIL: %s: missing or not a picture\n", name.c_str());
            ++failures;
            continue;
        }
        std::string problem;
        if (what == "same") {
            Image generated;
            problem = load(dir + "gen-" + name, generated) ? checkSame(image, generated) : "no gen-" + name;
        } else {
            // Read the line again from its start: the X word may also occur inside NAME.
            int x = 0, y = 0;
            std::string kind;
            std::istringstream rest(line);
            if (!(rest >> name >> x >> y >> kind)) {
                std::fprintf(stderr, "shot_check: bad probe line: %s\n", line.c_str());
                return 2;
            }
            problem = checkPixel(image, x, y, kind);
        }
        ++checked;
        if (!problem.empty()) {
            std::printf("FAIL: %s: %s (%s)\n", name.c_str(), problem.c_str(), line.c_str());
            ++failures;
        }
    }
    if (checked == 0) {
        std::fprintf(stderr, "shot_check: no probes in %s\n", argv[1]);
        return 2;
    }
    std::printf("shot_check: %d probes, %d failed\n", checked, failures);
    return failures == 0 ? 0 : 1;
}
