/*
 * Finds the asset folder by joining path fragments onto a base folder and probing the disk for
 * each. programDir supplies the base, firstAssetDir does the probing, and defaultAssetDir joins
 * the two with the fragments the build defines.
 */
#include "AssetLocation.h"

#include <filesystem>
#include <system_error>

#ifndef DRAVOLIN_INSTALLED_ASSETS
#error "DRAVOLIN_INSTALLED_ASSETS (assets relative to the installed program) comes from cmake/app.cmake"
#endif
#ifndef DRAVOLIN_BUILD_TREE_ASSETS
#error "DRAVOLIN_BUILD_TREE_ASSETS (assets relative to the program in its build tree) comes from cmake/app.cmake"
#endif

namespace fs = std::filesystem;

namespace dravolin::app {

std::string programDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        const std::string given = argv0 ? argv0 : "";
        // A name without a slash was found through PATH, so it does not tell where the program
        // lies.
        if (given.find('/') == std::string::npos) return fs::current_path(ec).string();
        exe = fs::absolute(given, ec);
        if (ec) return ".";
        fs::path real = fs::canonical(exe, ec);
        if (!ec) exe = real;
    }
    return exe.parent_path().string();
}

std::string firstAssetDir(const std::string& base, const std::vector<std::string>& relatives) {
    std::string first;
    for (const std::string& rel : relatives) {
        const fs::path candidate = fs::path(base) / rel;  // an absolute rel replaces base
        const std::string text = candidate.lexically_normal().string();
        // Kept before the probe as the fallback; an empty list gives an empty string.
        if (first.empty()) first = text;
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return text;
    }
    // Callers get a path even when no candidate exists.
    return first;
}

std::string defaultAssetDir(const char* argv0) {
    return firstAssetDir(programDir(argv0), {DRAVOLIN_INSTALLED_ASSETS, DRAVOLIN_BUILD_TREE_ASSETS});
}

}  // namespace dravolin::app
