// The crash-safe key-value file: round trips, damaged files, crashes mid-save, failed saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <zlib.h>

#include "AtomicFile.h"
#include "FullDisk.h"
#include "KeyValueFile.h"

namespace fs = std::filesystem;
using dravolin::store::KeyValueFile;
using dravolin::store::temporaryNamePrefixOf;

namespace {

class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravolin-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "settings.dat").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    KeyValueFile open() {
        return KeyValueFile(path, [this](const std::string& line) { log.push_back(line); });
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string validRecord() {
        KeyValueFile file = open();
        file.setInt("bestlevel", 3);
        file.setBool("runatfirsttime", false);
        file.setInt("bestscore", 120);
        return file.serialize();
    }

    static std::set<std::string> filesIn(const fs::path& d) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(d)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> log;
};

TEST_F(StoreFile, MissingFileReadsAsEmptySilently) {
    KeyValueFile file = open();
    EXPECT_EQ(file.lastLoadResult(), KeyValueFile::LoadResult::Missing);
    EXPECT_FALSE(file.getInt("bestlevel"));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(fs::exists(path)) << "reading creates nothing";
}

TEST_F(StoreFile, SavedValuesComeBack) {
    {
        KeyValueFile file = open();
        file.setInt("bestlevel", 3);
        file.setBool("runatfirsttime", false);
        file.setInt("bestscore", -2147483647 - 1);
        file.setInt("key with spaces\nand a % sign", 7);
        file.setBool("bestlevel2", true);
        EXPECT_TRUE(file.isDirty());
        ASSERT_TRUE(file.save());
        EXPECT_FALSE(file.isDirty());
    }
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"settings.dat"}) << "temporary file left";
    const std::string bytes = read(path);
    EXPECT_EQ(bytes.substr(0, 14), "dravolin-kv 1\n");
    EXPECT_NE(bytes.find("\nint bestlevel 3\n"), std::string::npos);
    EXPECT_NE(bytes.find("\nbool runatfirsttime 0\n"), std::string::npos);
    EXPECT_NE(bytes.find("\nint key%20with%20spaces%0Aand%20a%20%25%20sign 7\n"), std::string::npos);

    KeyValueFile again = open();
    EXPECT_EQ(again.lastLoadResult(), KeyValueFile::LoadResult::Loaded);
    EXPECT_EQ(again.getInt("bestlevel"), 3);
    EXPECT_EQ(again.getBool("runatfirsttime"), false);
    EXPECT_EQ(again.getInt("bestscore"), -2147483647 - 1);
    EXPECT_EQ(again.getInt("key with spaces\nand a % sign"), 7);
    EXPECT_EQ(again.getBool("bestlevel2"), true);
    EXPECT_FALSE(again.getBool("bestlevel")) << "an integer is not a boolean";
    EXPECT_TRUE(log.empty());
}

// Every way a file can be damaged reads as damaged, logs one line naming the file, and
// leaves the file as it was until a save (what is still read of it: DamagedFilesTest).
TEST_F(StoreFile, DamagedFilesAreToldOnceAndLeftAsTheyAre) {
    const std::string good = validRecord();
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"header only", "dravolin-kv 1\n"},
        {"other format", "bestlevel=3\n"},
        {"newer version", "dravolin-kv 2\n" + good.substr(14)},
        {"binary junk", std::string("\x00\xff\x13garbage", 10)},
        {"trailing garbage", good + "x"},
        {"windows line ends",
         [&] {
             std::string s;
             for (char c : good) {
                 if (c == '\n') s += '\r';
                 s += c;
             }
             return s;
         }()},
    };
    for (size_t cut = 1; cut < good.size(); ++cut)
        cases.emplace_back("truncated at " + std::to_string(cut), good.substr(0, cut));
    for (size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x04);
        cases.emplace_back("byte " + std::to_string(at) + " garbled", flipped);
    }
    for (const auto& [what, bytes] : cases) {
        write(path, bytes);
        log.clear();
        KeyValueFile file = open();
        EXPECT_EQ(file.lastLoadResult(), KeyValueFile::LoadResult::Damaged) << what;
        EXPECT_FALSE(file.loadProblem().empty()) << what;
        ASSERT_EQ(log.size(), 1u) << what;
        EXPECT_NE(log[0].find(path), std::string::npos) << what << ": " << log[0];
        file.setInt("bestlevel", 9);  // changes in memory do not touch the bad file
        EXPECT_EQ(read(path), bytes) << what;
    }
}

// A file with a valid header and checksum around the given entry lines.
std::string sealed(const std::string& body) {
    const std::string covered = "dravolin-kv 1\n" + body;
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
    return covered + "end " + hex + "\n";
}

TEST_F(StoreFile, EntriesASaveNeverWritesAreRejectedEvenWithAGoodChecksum) {
    write(path, sealed("int bestlevel 3\n"));
    EXPECT_EQ(open().getInt("bestlevel"), 3) << "the sealing itself is right";
    const char* bodies[] = {
        "int bestlevel 3\nint bestlevel 4\n",  // duplicate key
        "int bestlevel 03\n",                  // not canonical
        "int bestlevel 99999999999\n",         // out of range
        "int bestlevel  3\n",
        "bool runatfirsttime 2\n",
        "float x 1.5\n",
        "int bestlevel\n",
        "int %zz 1\n",
        "int %41 1\n",  // 'A' is never encoded
        "int  1\n",     // empty key
    };
    for (const char* body : bodies) {
        write(path, sealed(body));
        log.clear();
        KeyValueFile file = open();
        EXPECT_EQ(file.lastLoadResult(), KeyValueFile::LoadResult::Damaged) << body;
        EXPECT_EQ(log.size(), 1u) << body;
    }
}

TEST_F(StoreFile, ACrashMidSaveLeavesTheOldRecord) {
    const std::string old = validRecord();
    write(path, old);
    // A save of this process that died after writing part of its temporary file.
    const std::string stale = temporaryNamePrefixOf(path, ::getpid()) + "Ab12Cd";
    write(stale, old.substr(0, old.size() / 2));
    KeyValueFile file = open();
    EXPECT_EQ(file.getInt("bestscore"), 120);
    EXPECT_TRUE(log.empty());
    // The next save takes a temporary name of its own and completes; the leftover of a
    // live writer stays (which leftovers a save removes: LeftoverTemporariesTest).
    file.setInt("bestscore", 121);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(open().getInt("bestscore"), 121);
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"settings.dat", fs::path(stale).filename().string()}));
}

TEST_F(StoreFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm has no file size limit to make a write fail";
#endif
    const std::string old = validRecord();
    write(path, old);
    KeyValueFile file = open();
    file.setInt("bestscore", 500);

    // The write of the temporary file fails half-way (as on a full disk): no file may
    // grow beyond a few bytes. This holds for root too, unlike a read-only directory.
    bool savedWithLimit = true;
    {
        const FullDisk full;
        ASSERT_TRUE(full.ok());
        savedWithLimit = file.save();
    }

    EXPECT_FALSE(savedWithLimit);
    EXPECT_TRUE(file.isDirty());
    EXPECT_NE(file.lastSaveProblem().find("write failed"), std::string::npos) << file.lastSaveProblem();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path), std::string::npos);
    EXPECT_EQ(read(path), old);
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"settings.dat"}) << "temporary file left";

    // The next save, with room again, stores the change.
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(file.lastSaveProblem().empty());
    EXPECT_EQ(open().getInt("bestscore"), 500);

    KeyValueFile nowhere((dir / "missing-dir" / "settings.dat").string(),
                         [this](const std::string& line) { log.push_back(line); });
    nowhere.setInt("a", 1);
    EXPECT_FALSE(nowhere.save());
    EXPECT_NE(nowhere.lastSaveProblem().find("cannot open the directory"), std::string::npos)
        << nowhere.lastSaveProblem();
}

TEST_F(StoreFile, AFailedRenameRemovesTheTemporaryFile) {
    fs::create_directories(fs::path(path) / "occupied");  // a full directory in the way
    const auto result = dravolin::store::writeFileAtomically(path, "x");
    EXPECT_FALSE(result.saved);
    EXPECT_NE(result.problem.find("rename failed"), std::string::npos) << result.problem;
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"settings.dat"});
}

TEST_F(StoreFile, NoRegularFileIsReadWithoutBlocking) {
    // A FIFO would block a plain open for ever; a directory cannot be read.
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's file system makes no FIFOs";
#endif
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    KeyValueFile fifo = open();
    EXPECT_EQ(fifo.lastLoadResult(), KeyValueFile::LoadResult::Unreadable);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("FIFO"), std::string::npos) << log[0];
}

// A page pushes each saved file to the browser's storage from this hook: it must hear of
// every save that put a file in place, and of no failed one.
std::vector<std::string> g_savedFiles;
TEST_F(StoreFile, TheSavedFileHookHearsOfEachSaveInPlaceAndOfNoFailedOne) {
    dravolin::store::setSavedFileHook([](const std::string& p) { g_savedFiles.push_back(p); });
    g_savedFiles.clear();
    KeyValueFile file = open();
    file.setInt("bestlevel", 2);
    ASSERT_TRUE(file.save());
    file.setInt("bestlevel", 3);
    ASSERT_TRUE(file.save());
    KeyValueFile nowhere((dir / "missing-dir" / "settings.dat").string(), [](const std::string&) {});
    nowhere.setInt("bestlevel", 4);
    EXPECT_FALSE(nowhere.save());
    dravolin::store::setSavedFileHook(nullptr);
    file.setInt("bestlevel", 5);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(g_savedFiles, (std::vector<std::string>{path, path}));
}

TEST_F(StoreFile, AnUnreadablePathIsReportedOnce) {
    fs::create_directory(path);  // a directory where the file should be
    KeyValueFile file = open();
    EXPECT_EQ(file.lastLoadResult(), KeyValueFile::LoadResult::Unreadable);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(path), std::string::npos);
}

}  // namespace
