// The asset generator on broken sources: it stops with a message that names the culprit and
// leaves the files of an earlier good run as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct GenRun {
    // Stays -1 if the command could not be started, and is also -1 if it did not exit normally, so
    // it never matches an expected exit code.
    int status = -1;
    std::string output;
};

// Runs the generator through the shell and waits for it. The single quotes allow spaces in the
// paths, but the paths themselves must not contain a single quote. Error output is merged into the
// pipe so that the tests can search the messages.
GenRun runGenerator(const fs::path& source, const fs::path& out) {
    std::string command =
        std::string("'") + DRAVOLIN_ASSETGEN + "' '" + source.string() + "' '" + out.string() + "' 2>&1";
    GenRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // A line longer than the buffer arrives in pieces that are joined again. Reading to the end
    // before pclose() keeps the child from blocking on a full pipe.
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // generator starts. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AssetGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders. Anything left under the same name is removed first.
        root_ = fs::temp_directory_path() / ("dravolin-assetgen-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "out");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

const char* kGoodSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='red'/></svg>";

TEST_F(AssetGenerator, BrokenSourcesStopWithAMessageNamingThem) {
    struct Case {
        const char* what;
        std::string manifest;
        // An empty extraFile means that only the manifest is written.
        std::string extraFile, extraText;
        const char* expected;
    };
    // Each entry breaks one thing, and its last field is text that the message must contain. The
    // sound layer, for example, lasts 0.5 in a sound of length 0.1.
    const Case cases[] = {
        {"manifest is not JSON", "{\"pictures\": [", "", "", "manifest.json"},
        {"SVG is malformed", R"({"pictures": [{"file": "a.png", "svg": "a.svg", "size": [8, 8]}]})", "a.svg",
         "<svg xmlns='http://www.w3.org/2000/svg'><rect", "a.png"},
        {"SVG file is missing", R"({"pictures": [{"file": "a.png", "svg": "nope.svg", "size": [8, 8]}]})", "", "",
         "nope.svg"},
        {"template value is missing", R"({"pictures": [{"file": "a.png", "svg": "a.svg", "size": [8, 8]}]})", "a.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' fill='{{colour}}'/>", "{{colour}}"},
        {"font is not installed",
         R"({"bitmapFonts": [{"fnt": "f.fnt", "png": "f.png", "family": "No Such Family Xyz", "style": "Bold", "pixelSize": 20}]})",
         "", "", "No Such Family Xyz"},
        {"font subset without its tool",
         R"({"fonts": [{"file": "t.ttf", "family": "DejaVu Sans", "style": "Book", "unicodes": "U+0020-007E"}]})", "",
         "", "--subset-tool"},
        {"sound layer runs past the end", R"({"sounds": [{"file": "s.wav", "source": "s.json"}]})", "s.json",
         R"({"length": 0.1, "layers": [{"type": "tone", "length": 0.5, "freq": 440}]})", "past the end"},
        {"sound is silent", R"({"sounds": [{"file": "s.wav", "source": "s.json"}]})", "s.json",
         R"({"length": 0.1, "layers": [{"type": "tone", "length": 0.1, "freq": 440, "gain": 0}]})", "silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path src = root_ / "src";
        // Clearing the sources keeps a file from one case, such as a.svg, from changing the
        // outcome of the next.
        fs::remove_all(src);
        write(src / "manifest.json", c.manifest);
        if (!c.extraFile.empty()) write(src / c.extraFile, c.extraText);
        GenRun run = runGenerator(src, root_ / "out");
        // Exactly 1 is required, so a crash (-1) or a command the shell cannot find (127) does not
        // pass as a reported error.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        for (const auto& entry : fs::directory_iterator(root_ / "out")) {
            EXPECT_NE(entry.path().extension(), ".tmp") << "left a temporary file";
        }
    }
}

TEST_F(AssetGenerator, AFailedRunKeepsTheFilesOfTheLastGoodRun) {
    fs::path src = root_ / "src";
    write(src / "manifest.json",
          R"({"pictures": [{"file": "a.png", "svg": "a.svg", "size": [8, 8]},
                         {"file": "b.png", "svg": "b.svg", "size": [8, 8]}]})");
    write(src / "a.svg", kGoodSvg);
    write(src / "b.svg", kGoodSvg);
    ASSERT_EQ(runGenerator(src, root_ / "out").status, 0);
    const std::string before = read(root_ / "out" / "b.png");
    // read() returns an empty string for an absent file, so without this check the final
    // comparison could pass with no file in either run.
    ASSERT_FALSE(before.empty());

    // Only the second picture is broken; the manifest and the first picture stay valid.
    write(src / "b.svg", "<svg");
    GenRun run = runGenerator(src, root_ / "out");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read(root_ / "out" / "b.png"), before);
}

TEST_F(AssetGenerator, AMissingManifestIsNamed) {
    // The fixture's folder holds nothing but the output folder at this point.
    GenRun run = runGenerator(root_, root_ / "out");  // no manifest at all
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("manifest.json"), std::string::npos) << run.output;
}

}  // namespace
