// The sealed text file of the match in progress: round trip and damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "SealedFile.h"

namespace fs = std::filesystem;
using namespace dravolin::store;

namespace {

// Writes and reads sealed text files, whose layout is a magic line, the body, then a line starting
// with "end ". The first test checks this layout and the round trip; the second feeds
// readSealedFile() damaged bytes and expects Invalid with a reason. This constant is the magic
// line that both sides must agree on.
constexpr const char* kMagic = "dravolin-match 1";

class SealedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravolin-sealed-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "match.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // An empty `file` means the fixture's own path. Opening the stream truncates, so each call
    // replaces what the previous case left.
    void put(const std::string& bytes, const std::string& file = "") const {
        std::ofstream(file.empty() ? path : file, std::ios::binary) << bytes;
    }
    static std::string get(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::string path;
};

TEST_F(SealedFileTest, WrittenBodyReadsBack) {
    const std::string body = "level 2\nrow ..w..\n";
    ASSERT_TRUE(writeSealedFile(path, kMagic, body).saved);
    const SealedRead read = readSealedFile(path, kMagic, 4096);
    ASSERT_EQ(read.status, SealedRead::Status::Read) << read.problem;
    EXPECT_EQ(read.body, body);
    // rfind() with position 0 can match only at the start, so this is a prefix test; the seal's
    // value after "end " is left open.
    EXPECT_EQ(get(path).rfind(std::string(kMagic) + "\n" + body + "end ", 0), 0u);
    EXPECT_EQ(readSealedFile((dir / "none.txt").string(), kMagic, 4096).status, SealedRead::Status::Missing);
}

// A cut at any length, any changed byte, another format, too large or not a file: Invalid.
TEST_F(SealedFileTest, DamagedFilesAreInvalidWithAReason) {
    const std::string good = sealText(kMagic, "level 2\nturn player\n");
    // The format, version and size cases carry a proper seal, so nothing but the magic line or the
    // 4096 limit can reject them.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"another format", sealText("dravolin-kv 1", "level 2\nturn player\n")},
        {"an older version", sealText("dravolin-match 0", "level 2\nturn player\n")},
        {"no seal", std::string(kMagic) + "\nlevel 2\n"},
        {"too large", sealText(kMagic, std::string(5000, 'x') + "\n")},
    };
    // Starts at 1 because the empty file is listed above, and stops before the full length, which
    // would be the valid file.
    for (size_t cut = 1; cut < good.size(); ++cut)
        cases.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    for (size_t i = 0; i < good.size(); ++i) {
        std::string changed = good;
        // Flipping one bit guarantees a different byte, for example 'l' (0x6C) becomes 'h' (0x68).
        // The loop covers the magic line, body and seal alike.
        changed[i] = static_cast<char>(changed[i] ^ 0x04);
        cases.emplace_back("byte " + std::to_string(i) + " changed", changed);
    }
    for (const auto& [name, bytes] : cases) {
        put(bytes);
        const SealedRead read = readSealedFile(path, kMagic, 4096);
        EXPECT_EQ(read.status, SealedRead::Status::Invalid) << name;
        EXPECT_FALSE(read.problem.empty()) << name;
    }
    // The last case left a regular file here, which has to go before a directory can take its
    // name.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(readSealedFile(path, kMagic, 4096).status, SealedRead::Status::Invalid) << "a directory";
}

}  // namespace
