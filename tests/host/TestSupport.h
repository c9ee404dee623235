// Shared pieces of the host tests: a log collector, a fake platform and a temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DebugLogCapture.h"
#include "host/HostPlatform.h"

namespace hosttest {

// Collects the debug-log lines while alive (then restores the default sink).
using LogCapture = testsupport::DebugLogCapture;

// Owns a fresh directory for the life of the object. It cannot be copied, since two owners would
// both delete the same directory.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place and creates the directory, so the pattern
        // has to be a string that can be written to.
        std::string pattern = (std::filesystem::temp_directory_path() / "dravolin-host-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The writable path as the engine reports it: with a trailing separator.
    std::string writable() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file, so a test that cares must check that it exists.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier contents. The stream is a temporary, so the file is flushed and closed when the
// statement ends and can be read at once.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Records what the desktop host asks of the platform.
struct FakePlatform : dravolin::host::HostPlatform {
    bool isHeadless = false;
    std::string writable;
    // The answer openExternal gives. The target is recorded either way, so a failed open still
    // shows in opened.
    bool openSucceeds = true;

    struct Message {
        std::string title, text;
    };
    struct Table {
        std::string title;
        std::vector<std::vector<std::string>> rows;
        std::string emptyText;
    };
    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<std::function<void(bool)>> pendingAnswers;  // the questions' answer functions
    std::vector<Table> tables;
    int quitRequests = 0;
    std::vector<std::string> opened;

    bool headless() const override { return isHeadless; }
    std::string writablePath() const override { return writable; }
    void showMessage(const std::string& title, const std::string& text) override { messages.push_back({title, text}); }
    // Returns without answering. The question and its answer function get the same index, and a
    // test replies later by calling pendingAnswers[i] with true or false.
    void askYesNo(const std::string& title, const std::string& text, std::function<void(bool)> answer) override {
        questions.push_back({title, text});
        pendingAnswers.push_back(std::move(answer));
    }
    void showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                   const std::string& emptyText) override {
        tables.push_back({title, rows, emptyText});
    }
    void requestQuit() override { ++quitRequests; }
    bool openExternal(const std::string& target) override {
        opened.push_back(target);
        return openSucceeds;
    }

    // pendingAnswers is left out because it grows together with questions.
    bool untouched() const {
        return messages.empty() && questions.empty() && tables.empty() && quitRequests == 0 && opened.empty();
    }
};

}  // namespace hosttest
