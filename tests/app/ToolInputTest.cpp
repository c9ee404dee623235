// Hostile input to the tools: how outside words are shown in messages, and what a script's
// screenshot may replace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "../../apps/common/ShownInput.h"
#include "ScriptRunner.h"
#include "dv/dv.h"

namespace fs = std::filesystem;
using dravolin::app::shownInput;

namespace {

// Covers two things: the text shownInput makes of raw bytes, called directly and through
// parseScript's errors, and what a script's "shot PATH" does when something already stands at
// PATH. The screenshot test uses the ShotTarget fixture, which gives it a directory of its own and
// sends the engine's log to logLines. Each shoot() then runs a two-line script on a new Runtime,
// and the test reads the returned status, the log and the file system.
TEST(ShownInput, EscapesControlBytesAndCutsLongInput) {
    // Inputs with a NUL need an explicit length, or the string would end there. The CSI literal is
    // split in two because a hex escape takes in every hex digit after it, here the 3 and the 1 of
    // "31m". In the last row 39 letters and two accented ones make 41 characters in 43 bytes: 40
    // characters are shown, but the count in brackets is of bytes.
    struct Case {
        std::string input, shown;
        const char* why;
    } cases[] = {
        {"tap", "tap", "plain text stays"},
        {"", "", "nothing"},
        {"a\x1b[2Jb", "a\\x1b[2Jb", "a terminal's escape sequence"},
        {std::string("\0\n\r\t\x7f", 5), "\\x00\\x0a\\x0d\\x09\\x7f", "NUL, line ends, tab, DEL"},
        {"\xff\xfe\x80", "\\xff\\xfe\\x80", "bytes of no UTF-8 sequence"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "well-formed UTF-8 stays"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m", "a C1 control (CSI) in UTF-8"},
        {"\xc0\xaf", "\\xc0\\xaf", "an overlong form"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "a surrogate"},
        {"\xe2\x82", "\\xe2\\x82", "a sequence cut short"},
        {"a\\x41", "a\\\\x41", "a backslash is doubled: no forged escape"},
        {std::string(40, 'w'), std::string(40, 'w'), "the longest shown whole"},
        {std::string(4096, 'w'), std::string(40, 'w') + "... (4096 bytes)", "a 4 KB word"},
        {std::string(39, 'w') + "\xc3\xa9\xc3\xa9", std::string(39, 'w') + "\xc3\xa9... (43 bytes)",
         "characters are counted, never split"},
    };
    for (const Case& c : cases) EXPECT_EQ(shownInput(c.input), c.shown) << c.why;
    EXPECT_EQ(shownInput(std::string(300, 'p'), dravolin::app::kShownPathCharacters),
              std::string(256, 'p') + "... (300 bytes)")
        << "paths get a longer limit";
}

// What a malformed script line echoes: the offending word, cut and escaped.
TEST(ShownInput, AScriptEchoesItsWordsCutAndEscaped) {
    struct Case {
        std::string line, message;
    } cases[] = {
        {std::string(4000, 'z'), "s.txt:1: unknown command \"" + std::string(40, 'z') + "... (4000 bytes)\""},
        {"\x01\x02\xff\x1b[31m", "s.txt:1: unknown command \"\\x01\\x02\\xff\\x1b[31m\""},
    };
    for (const Case& c : cases) {
        std::vector<dravolin::app::ScriptCommand> out;
        std::string error;
        EXPECT_FALSE(dravolin::app::parseScript(c.line + "\n", "s.txt", out, error));
        // The whole message is compared, so the closing quote and the place of the byte count are
        // checked too.
        EXPECT_EQ(error, c.message);
    }
}

std::vector<std::string> logLines;  // the engine's log takes a plain function
void keepLogLine(const std::string& line) { logLines.push_back(line); }

// Each test starts with an empty directory and an empty log. The log lines live outside the
// fixture because the sink cannot carry a pointer to it.
class ShotTarget : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("dravolin-shot-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left behind if it died before
        // TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
        logLines.clear();
        dv::setLogSink(keepLogLine);
    }
    void TearDown() override {
        dv::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    // Runs "shot PATH" on a small headless frame; the run's status.
    int shoot(const fs::path& path) {
        dv::RuntimeConfig cfg;
        cfg.widthPx = 32;
        cfg.heightPx = 57;
        cfg.designWidth = 640;
        cfg.designHeight = 1136;
        dv::Runtime rt(cfg);
        dv::Director::getInstance()->runWithScene(dv::Scene::create());
        std::vector<dravolin::app::ScriptCommand> commands;
        std::string error;
        // The frame before the shot lets the scene run once before its picture is taken.
        EXPECT_TRUE(dravolin::app::parseScript("frames 1\nshot " + path.string() + "\n", "s", commands, error))
            << error;
        return dravolin::app::runScript(rt, commands);
    }
    fs::path dir;
    std::vector<std::string>& lines = logLines;
};

// An existing target that is no regular file is left as it is (as root, "shot /dev/null"
// would otherwise replace /dev/null with a picture), and the run says why.
TEST_F(ShotTarget, OnlyARegularFileIsReplaced) {
    const fs::path fifo = dir / "fifo.png", folder = dir / "folder.png", link = dir / "link.png",
                   socketPath = dir / "socket.png", device = dir / "device.png", regular = dir / "regular.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    // Three bytes, which the size check at the end of the test relies on.
    std::ofstream(regular) << "old";
    // The link leads to an existing regular file, so a check that followed links would let this
    // case through.
    fs::create_symlink(regular, link);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // Binding is what creates the socket file at that path.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A character device like /dev/null's (1, 3); making one needs the privilege to.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    struct Case {
        fs::path path;
        fs::file_type kept;
        const char* says;
    };
    std::vector<Case> cases = {
        {fifo, fs::file_type::fifo, "is a FIFO, not a regular file"},
        {folder, fs::file_type::directory, "is a directory, not a regular file"},
        {link, fs::file_type::symlink, "is a symbolic link, not a regular file"},
        {socketPath, fs::file_type::socket, "is a socket, not a regular file"},
    };
    if (haveDevice) cases.push_back({device, fs::file_type::character, "is a device, not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The sink only appends, so the count of one below needs a fresh start for each case.
        lines.clear();
        EXPECT_EQ(shoot(c.path), 1);
        // symlink_status looks at the link itself; status would follow it and report a regular
        // file.
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.kept) << "left as it was";
        // Stops the test here if the log is empty, since the next check reads lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "screenshot: \"" + c.path.string() + "\" " + c.says + "; a screenshot replaces only a regular file");
    }
    ::close(s);

    lines.clear();
    EXPECT_EQ(shoot(regular), 0) << (lines.empty() ? "" : lines[0]);
    // The old content was 3 bytes, and a PNG's signature alone takes 8.
    EXPECT_GT(fs::file_size(regular), 3u) << "a regular file is replaced by the picture";
    // A path where nothing exists yet is no obstacle.
    EXPECT_EQ(shoot(dir / "new.png"), 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "new.png"));
}

}  // namespace
