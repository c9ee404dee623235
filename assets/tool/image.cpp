// Files, PNG input and output, SVG templates and rasterising, font lookup.
#include "assetgen.h"

#include <fstream>
#include <sstream>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <stb_image.h>
#include <stb_image_write.h>

namespace assetgen {

// Provides the file, picture and font-lookup helpers that the builders rest on. Text and PNG
// output both end in writeFile, which replaces the target by a rename. SVG sources can pass
// through expandTemplate before renderSvg turns them into an Image, whose straight alpha matches
// what readPng and writePng use. Failures are reported by throwing Error with the path or item
// concerned, and library objects are released by hand along the way.
std::string scaledName(const std::string& name, int scale) {
    if (scale == 1) return name;
    const std::size_t dot = name.find_last_of('.');
    const std::string suffix = "@" + std::to_string(scale) + "x";
    // The suffix goes before the last dot, or at the end when the name has no extension.
    return dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read " + path.string());
    std::ostringstream out;
    // An empty file sets the fail bit of out, not an error here: the result is simply an empty
    // string.
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename, so buffered bytes are handed over
        // while the file still has its temporary name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw Error("cannot write " + tmp.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw Error("cannot write " + tmp.string());
    }
    std::error_code ec;
    // The temporary file sits in the same directory, so the rename stays within one file system
    // and replaces an existing target in one step.
    fs::rename(tmp, path, ec);
    if (ec) throw Error("cannot rename " + tmp.string() + ": " + ec.message());
}

void writePng(const fs::path& path, const Image& image) {
    std::string bytes;
    // The encoder hands over its output through a plain C callback, so the lambda captures nothing
    // and gets the string through context.
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // This is a global setting of stb_image_write and stays in force for later writes; higher
    // values trade time for smaller files.
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png_to_func(sink, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        throw Error("cannot encode " + path.string());
    }
    writeFile(path, bytes);
}

Image readPng(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes the decoder deliver RGBA whatever the file holds, so the buffer has
    // exactly the size of image.rgba; n receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) throw Error("cannot decode " + path.string() + ": " + stbi_failure_reason());
    Image image(w, h);
    std::copy(data, data + image.rgba.size(), image.rgba.begin());
    stbi_image_free(data);
    return image;
}

std::string expandTemplate(const std::string& text, const std::map<std::string, std::string>& vars,
                           const fs::path& sourceRoot) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t open = text.find("{{", pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find("}}", open + 2);
        if (close == std::string::npos) throw Error("unclosed {{ in template");
        out.append(text, pos, open - pos);
        // In "a{{x}}b" open is 1 and close is 4, so the name is the one character at 3 and the
        // scan goes on at 6.
        std::string name = text.substr(open + 2, close - open - 2);
        auto it = vars.find(name);
        if (it == vars.end()) throw Error("template placeholder {{" + name + "}} has no value");
        const std::string& value = it->second;
        if (value.rfind("file:", 0) == 0) {
            // An inserted file is expanded with the same variables, so it may hold placeholders
            // itself. A plain value is added as it is, and braces inside it are not looked at
            // again.
            out += expandTemplate(readText(sourceRoot / value.substr(5)), vars, sourceRoot);
        } else {
            out += value;
        }
        pos = close + 2;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

Image renderSvg(const std::string& svg, int width, int height, const std::string& what) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw Error(what + ": bad SVG: " + message);
    }
    // The resolution decides how physical units such as mm or pt in the SVG convert to pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // The context and the handle are finished with whether or not rendering worked, so they are
    // released before the check; the surface is still needed on success.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        throw Error(what + ": cannot render SVG: " + message);
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    Image image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so each row is located from it.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];  // premultiplied ARGB in native byte order
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            std::uint8_t* o = image.at(x, y);
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
            } else {
                // Undoes the premultiplication with rounding: r 64 at a 128 gives (16320 + 64) /
                // 128 = 128. The cap keeps a channel slightly above its alpha from wrapping around
                // in 8 bits.
                o[0] = static_cast<std::uint8_t>(std::min(255u, (r * 255 + a / 2) / a));
                o[1] = static_cast<std::uint8_t>(std::min(255u, (g * 255 + a / 2) / a));
                o[2] = static_cast<std::uint8_t>(std::min(255u, (b * 255 + a / 2) / a));
                o[3] = static_cast<std::uint8_t>(a);
            }
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

fs::path findFontFile(const std::string& family, const std::string& style) {
    if (!FcInit()) throw Error("fontconfig cannot start");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    // The substitutions apply the configured rules and fill in defaults; fontconfig expects both
    // before a match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) throw Error("font " + family + " " + style + " is not installed");
    FcChar8* foundFamily = nullptr;
    FcChar8* foundStyle = nullptr;
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &foundFamily);
    FcPatternGetString(match, FC_STYLE, 0, &foundStyle);
    FcPatternGetString(match, FC_FILE, 0, &file);
    // The found strings belong to match, so they are copied before it is destroyed.
    std::string gotFamily = foundFamily ? reinterpret_cast<char*>(foundFamily) : "";
    std::string gotStyle = foundStyle ? reinterpret_cast<char*>(foundStyle) : "";
    std::string path = file ? reinterpret_cast<char*>(file) : "";
    FcPatternDestroy(match);
    // FcFontMatch returns the nearest font it has, not necessarily the one requested, so success
    // alone proves nothing. The first family and style names listed must equal the request
    // exactly, including case.
    if (gotFamily != family || gotStyle != style || path.empty()) {
        throw Error("font " + family + " " + style + " is not installed (fontconfig offers " + gotFamily + " " +
                    gotStyle + "); run scripts/setup");
    }
    return path;
}

}  // namespace assetgen
