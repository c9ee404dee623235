// Stored files that are damaged, unreadable, read-only, left half-written by killed saves, or
// saved by two processes at once: what is still read, what is never touched, what is removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "AtomicFile.h"
#include "KeyValueFile.h"
#include "MergedSave.h"
#include "SetAside.h"
#ifndef __EMSCRIPTEN__
#include "PlainUser.h"
#endif

namespace fs = std::filesystem;
using dravolin::store::KeyValueFile;
using Load = KeyValueFile::LoadResult;

namespace {

// Puts real files in a bad state inside a temporary directory, then loads and saves them through
// KeyValueFile or the store functions beneath it. The tests compare three things: the entries
// still read, the bytes left on disk and the set of names in the directory. open() reads the file
// at the moment it is called, so whatever a test wants found there must be written first, and each
// problem reported lands in `log`. TearDown undoes the process-wide saving switch and gives the
// owner full rights again, since a read-only directory could not be emptied.
class StoredFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravolin-stored-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "settings.dat").string();
    }
    void TearDown() override {
        dravolin::store::setSavingOff({}, {});
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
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
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
    static std::string record(const KeyValueFile::Entries& entries) { return KeyValueFile::serializeEntries(entries); }
    // Keys that are absent or hold another type are left out, so comparing the result with a map
    // checks at once which keys were read and with what values.
    static std::map<std::string, int> ints(const KeyValueFile& file, std::initializer_list<const char*> keys) {
        std::map<std::string, int> found;
        for (const char* key : keys)
            if (auto value = file.getInt(key)) found[key] = *value;
        return found;
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> log;
};

// Written out in key order, which puts the score line between the level and the flag; the cuts in
// the damage cases depend on that.
const KeyValueFile::Entries kProgress = {{"bestlevel", 3}, {"bestscore", 120}, {"runatfirsttime", false}};

// --- damaged files --------------------------------------------------------------------------

TEST_F(StoredFiles, ADamagedRecordKeepsEveryEntryThatStillReads) {
    const std::string good = record(kProgress);  // bestlevel, bestscore, runatfirsttime, end
    const size_t scoreLine = good.find("int bestscore");
    struct Case {
        const char* what;
        std::string bytes;
        std::map<std::string, int> kept;
    };
    // An entry counts only if its line is complete. "int bestscore " is 14 characters, so the cut
    // at scoreLine + 16 leaves "int bestscore 12", which would read as a plausible but wrong 12 if
    // the missing line end were ignored. The next cut keeps the line end, so 120 survives. A key
    // written twice loses both values, as nothing tells which one is right. The binary junk is
    // built with an explicit length because its first byte is zero and would end a plain C string.
    const Case cases[] = {
        {"checksum line garbled",
         good.substr(0, good.rfind("end ")) + "end 00000000\n",
         {{"bestlevel", 3}, {"bestscore", 120}}},
        {"cut in the score line", good.substr(0, scoreLine + 16), {{"bestlevel", 3}}},
        {"cut after the score line",
         good.substr(0, good.find('\n', scoreLine) + 1),
         {{"bestlevel", 3}, {"bestscore", 120}}},
        {"a junk line among good ones",
         "dravolin-kv 1\nint bestlevel 2\n\x01\xfe junk\nint bestscore 7\nend 1\n",
         {{"bestlevel", 2}, {"bestscore", 7}}},
        {"a key written twice",
         "dravolin-kv 1\nint bestlevel 2\nint bestlevel 4\nint bestscore 7\n",
         {{"bestscore", 7}}},
        {"no header", "int bestlevel 2\n", {{"bestlevel", 2}}},
        {"binary junk", std::string("\x00\xff\x13garbage\n", 11), {}},
        {"another format", "bestlevel=3\nbestscore=9\n", {}},
    };
    for (const auto& c : cases) {
        write(path, c.bytes);
        log.clear();
        KeyValueFile file = open();
        EXPECT_EQ(file.lastLoadResult(), Load::Damaged) << c.what;
        EXPECT_EQ(ints(file, {"bestlevel", "bestscore"}), c.kept) << c.what;
        EXPECT_EQ(log.size(), 1u) << c.what;
        // Dirty although nothing was set: the load itself marks the record, so that a save writes
        // even when the game changes nothing.
        EXPECT_TRUE(file.isDirty()) << c.what << ": the next save mends it";
        EXPECT_EQ(read(path), c.bytes) << c.what << ": reading changes nothing";
    }
    // The flag of the first case survives too.
    write(path, cases[0].bytes);
    // getInt() cannot see the flag, hence the separate check. A missing flag would give an empty
    // optional, which is not equal to false, so this proves the entry was read.
    EXPECT_EQ(open().getBool("runatfirsttime"), false);
}

TEST_F(StoredFiles, AFileOverTheLimitKeepsTheEntriesOfItsFirstMebibyte) {
    std::string huge = "dravolin-kv 1\nint bestlevel 4\nbool runatfirsttime 0\n";
    // Two mebibytes without a line end, so the cut at the limit falls inside the junk and cannot
    // split one of the two entries in front.
    huge += std::string(2 << 20, '#');
    write(path, huge);
    KeyValueFile file = open();
    EXPECT_EQ(file.lastLoadResult(), Load::Damaged);
    EXPECT_EQ(file.loadProblem(), "too large");
    EXPECT_EQ(file.getInt("bestlevel"), 4);
    EXPECT_EQ(file.getBool("runatfirsttime"), false);
}

TEST_F(StoredFiles, ASaveMendsADamagedFileAndKeepsTheDamagedOneAsideUnderANewName) {
    const std::string legacy = path + ".bad";  // an older game's copy: never touched
    write(legacy, "older\n");
    // Only the first damage holds an entry that can be salvaged: header and level are whole and
    // just the end line is missing. There is one damage more than the copies that are kept, so the
    // last round has to push out the oldest.
    std::vector<std::string> damages = {"dravolin-kv 1\nint bestlevel 2\n", "junk one\n", "junk two\n", "junk three\n"};
    for (size_t i = 0; i < damages.size(); ++i) {
        write(path, damages[i]);
        KeyValueFile file = open();
        file.setInt("bestscore", static_cast<int>(i));
        ASSERT_TRUE(file.save()) << file.lastSaveProblem();
        // The copy must hold the damaged bytes as they were, not the mended record that the same
        // save put at `path`.
        EXPECT_EQ(read(file.lastKeptAside()), damages[i]);
        EXPECT_EQ(fs::path(file.lastKeptAside()).parent_path(), dir);
        KeyValueFile again = open();
        EXPECT_EQ(again.lastLoadResult(), Load::Loaded) << "mended";
        EXPECT_EQ(again.getInt("bestscore"), static_cast<int>(i));
        if (i == 0) {
            EXPECT_EQ(again.getInt("bestlevel"), 2) << "the salvaged entry is saved";
        }
    }
    // Every copy got a name of its own; the last few stay, the oldest went.
    const auto copies = dravolin::store::damagedCopiesOf(path);
    ASSERT_EQ(copies.size(), static_cast<size_t>(dravolin::store::kDamagedCopiesKept));
    std::vector<std::string> kept;
    for (const auto& copy : copies) kept.push_back(read(copy));
    // The list runs from oldest to newest, and its three entries tie this test to
    // kDamagedCopiesKept being 3. Changing that constant means changing the damages and this
    // expectation too.
    EXPECT_EQ(kept, (std::vector<std::string>{"junk one\n", "junk two\n", "junk three\n"}));
    EXPECT_EQ(read(legacy), "older\n");
    // A file that has only been loaded, and loaded well, names no copy.
    EXPECT_TRUE(open().lastKeptAside().empty());
}

TEST_F(StoredFiles, AsideNamesCarryTheUtcTimeAndAreNeverReused) {
    const std::time_t when = 1798269347;  // 2026-12-26 07:15:47 UTC
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        write(path, "damage " + std::to_string(i) + "\n");
        // The same fixed time is passed in each round, so the three names collide and must be told
        // apart by a counter: none for the first, then -2 and -3. Move takes the file away from
        // `path`, which is why each round writes a new one.
        const auto aside = dravolin::store::setAsideDamagedFile(path, dravolin::store::AsideMode::Move, when);
        ASSERT_TRUE(aside.keptAside) << aside.problem;
        names.push_back(fs::path(aside.asidePath).filename().string());
        EXPECT_FALSE(fs::exists(path)) << "moved";
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"settings.dat.bad-20261226T071547Z", "settings.dat.bad-20261226T071547Z-2",
                                        "settings.dat.bad-20261226T071547Z-3"}));
    // The contents show that a later copy did not replace an earlier one.
    EXPECT_EQ(read(dir / names[0]), "damage 0\n");
    EXPECT_EQ(read(dir / names[2]), "damage 2\n");
}

// --- unreadable files -----------------------------------------------------------------------

TEST_F(StoredFiles, AnUnreadableFileIsNeverMovedNorSavedOver) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's in-memory files have no permissions, FIFOs or read errors";
#else
    const std::string good = record(kProgress);
    struct Case {
        const char* what;
        std::function<void()> make;  // puts the unreadable thing at `path`
        const char* problem;         // in the load's problem
        bool asPlayer;               // the player's own file (else: the same as root)
    };
    // Permission bits do not stop root, so the cases marked asPlayer run under a plain user.
    // Otherwise a test run as root would read the file without trouble.
    const Case cases[] = {
        {"no read permission",
         [&] {
             write(path, good);
             fs::permissions(path, fs::perms::none);
         },
         "Permission denied", true},
        // Reading a process's memory at address 0 fails with EIO, as a failing disk does.
        {"a read error", [&] { fs::create_symlink("/proc/self/mem", path); }, "read failed", false},
        {"a directory", [&] { fs::create_directory(path); }, "directory", true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "FIFO", true},
    };
    for (const auto& c : cases) {
        // Each case runs twice: with the unreadable thing there from the start, and with a good
        // file loaded that is swapped for it before the save. The second round shows that a save
        // looks at the file again and does not rely on what the load found.
        for (const bool atSave : {false, true}) {
            const std::string what = std::string(c.what) + (atSave ? ", since the load" : "");
            // Clears whatever the previous round left, be it a file, directory or FIFO. For the
            // symbolic link this removes the link, not its target.
            fs::remove_all(path);
            if (atSave) write(path, good);
            if (!atSave) c.make();
            dravolin::test::makePlayers(dir);
            log.clear();
            // Filled inside the block below, where the plain user is in effect, but needed after
            // it; the optional lets the object outlive that scope.
            std::optional<KeyValueFile> file;
            {
                std::optional<dravolin::test::AsPlainUser> player;
                if (c.asPlayer) player.emplace();
                // Stops here if the switch of user did not take effect, because the expectations
                // below would then say nothing about permissions.
                ASSERT_TRUE(!c.asPlayer || player->inEffect());
                file.emplace(open());
            }
            if (atSave) {
                fs::remove_all(path);
                c.make();
                dravolin::test::makePlayers(dir);
            } else {
                EXPECT_EQ(file->lastLoadResult(), Load::Unreadable) << what;
                EXPECT_NE(file->loadProblem().find(c.problem), std::string::npos)
                    << what << ": " << file->loadProblem();
                // Unlike a damaged file, an unreadable one gives up no entries at all.
                EXPECT_FALSE(file->getInt("bestlevel")) << what;
            }
            // Taken after the swap, so the unreadable thing itself is in the set and its removal
            // or renaming would show.
            const auto before = files();
            file->setInt("bestlevel", 1);
            bool saved = true;
            {
                std::optional<dravolin::test::AsPlainUser> player;
                if (c.asPlayer) player.emplace();
                saved = file->save();
            }
            EXPECT_FALSE(saved) << what;
            EXPECT_NE(file->lastSaveProblem().find("cannot be read"), std::string::npos)
                << what << ": " << file->lastSaveProblem();
            EXPECT_EQ(files(), before) << what << ": nothing moved, nothing left";
            if (std::string(c.what) == "no read permission") {
                EXPECT_EQ(read(path), good) << what;
            }
            // Gives the rights back so that the next round can clear the path. The link is skipped
            // because fs::permissions() follows it and would act on the target under /proc.
            if (!fs::is_symlink(path)) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        }
    }
#endif
}

// --- read-only data -------------------------------------------------------------------------

TEST_F(StoredFiles, AReadOnlyDataDirectoryKeepsWhatIsStored) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's in-memory files have no permissions";
#else
    const std::string good = record(kProgress);
    struct Case {
        const char* what;
        std::string stored;
        bool readOnlyDirectory;
        bool savingOff;
        bool saves;
    };
    // The last case is the one that saves. The new record is renamed into place, which needs write
    // permission on the directory and not on the old file, so a file owned by root is no obstacle.
    const Case cases[] = {
        {"read-only directory", good, true, false, false},
        {"read-only directory, damaged file", "junk\n", true, false, false},
        {"saving turned off", good, false, true, false},
        {"saving turned off, damaged file", "junk\n", false, true, false},
        {"the file root's, the directory the player's", good, false, false, true},
    };
    for (const auto& c : cases) {
        // An earlier case may have left the directory read-only; it has to be writable before its
        // files can be removed and the next one written.
        fs::permissions(dir, fs::perms::owner_all);
        for (const auto& name : files()) fs::remove_all(dir / name);
        write(path, c.stored);
        dravolin::test::makePlayers(dir);
        // Only root can give a file away. Under any other user the case still runs, but with a
        // file of the user's own.
        if (std::string(c.what).find("root's") != std::string::npos && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);  // as a root's umask leaves it
        }
        // Comes after the set-up, which has to write here. Read and execute rights still let the
        // player list the directory and open the file, but neither a temporary file nor a copy of
        // a damaged one can be created.
        if (c.readOnlyDirectory) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        // Called in every round, so the setting of one case does not carry over into the next.
        dravolin::store::setSavingOff(dir.string() + "/", c.savingOff ? "the lock cannot be had" : "");
        const auto before = files();
        bool saved = false;
        std::string problem;
        {
            dravolin::test::AsPlainUser player;
            KeyValueFile file = open();
            file.setInt("bestscore", 500);
            saved = file.save();
            problem = file.lastSaveProblem();
        }
        EXPECT_EQ(saved, c.saves) << c.what << ": " << problem;
        if (c.saves) {
            EXPECT_EQ(open().getInt("bestscore"), 500) << c.what;
            continue;
        }
        if (c.savingOff) {
            EXPECT_NE(problem.find("saving is off"), std::string::npos) << c.what << ": " << problem;
        }
        EXPECT_EQ(read(path), c.stored) << c.what;
        // Holds for the damaged files too: when the save cannot go through, no copy is put aside
        // either.
        EXPECT_EQ(files(), before) << c.what;
    }
#endif
}

// --- leftovers of killed saves --------------------------------------------------------------

#ifndef __EMSCRIPTEN__
long deadProcess() {
    // Gets a process number that belonged to a real process and is now free. The child leaves
    // through _exit(), which skips the exit handlers and buffers inherited from the test program.
    // Waiting for it matters: until it is reaped, an ended child still holds its number and would
    // look alive.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
#endif

TEST_F(StoredFiles, ASaveRemovesTheLeftoversOfGoneWritersOnly) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page has one process: no writer is ever gone";
#else
    using dravolin::store::temporaryNamePrefixOf;
    const long dead = deadProcess();
    const std::string deadName = fs::path(temporaryNamePrefixOf(path, dead)).filename().string();
    // The parent process stands in for another running game: it is certain to be a different
    // process, and it is alive during the test.
    const std::string liveName = fs::path(temporaryNamePrefixOf(path, ::getppid())).filename().string();
    // A save removes a name only if it has the full shape: a file name, ".tmp.", the number of a
    // process that is gone, and six characters. The near misses each break one part of this, such
    // as ".abc" with three characters or ".tmp." with no file name in front. The older form
    // carries no process number, so its age decides instead: the fresh one stays and the hour-old
    // one goes.
    const std::map<std::string, bool> leftovers = {
        // name -> removed by the saves
        {deadName + "Ab12Cd", true},
        {"leaderboard.txt.tmp." + std::to_string(dead) + ".Zz98Yx", true},  // any file's
        {liveName + "Ab12Cd", false},                                       // a game saving now
        {fs::path(temporaryNamePrefixOf(path, ::getpid())).filename().string() + "Qq11Ww", false},
        {"settings.dat.tmp.Ab12Cd", false},                            // older form, recent
        {"settings.dat.tmp.Old1Ab", true},                             // older form, an hour old
        {"settings.dat.tmp." + std::to_string(dead) + ".abc", false},  // not six characters
        {"settings.dat.tmp.x" + std::to_string(dead) + ".abcdef", false},
        {".tmp." + std::to_string(dead) + ".abcdef", false},
        {"notes.txt", false},
    };
    for (const auto& [name, removed] : leftovers) write(dir / name, "half a record");
    // "InADir" has exactly six characters, so the name fits the pattern and only the file type can
    // save it.
    fs::create_directory(dir / (deadName + "InADir"));  // no regular file: stays
    // The two entries are the access and the modification time, both set back 3600 seconds.
    const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "settings.dat.tmp.Old1Ab").c_str(), anHourAgo, 0), 0);

    KeyValueFile file = open();
    // Repeated so that whatever the first save spares must also survive the later ones.
    for (int i = 0; i < 3; ++i) {
        file.setInt("bestscore", i);
        ASSERT_TRUE(file.save());
    }
    std::set<std::string> expected = {"settings.dat", deadName + "InADir"};
    for (const auto& [name, removed] : leftovers)
        if (!removed) expected.insert(name);
    EXPECT_EQ(files(), expected);
#endif
}

TEST_F(StoredFiles, OneSaveSpendsABoundedAmountOfWorkOnLeftovers) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page has one process: no writer is ever gone";
#else
    const long dead = deadProcess();
    constexpr int kLeftovers = 1000;
    for (int i = 0; i < kLeftovers; ++i) {
        char suffix[8];
        // Zero-padded to the six characters that a leftover's name must end in, from 000000 to
        // 000999; a shorter suffix would not be recognised and the file would stay.
        std::snprintf(suffix, sizeof suffix, "%06d", i);
        write(dravolin::store::temporaryNamePrefixOf(path, dead) + suffix, "x");
    }
    constexpr size_t kBudget = 64;
    const size_t first = dravolin::store::removeLeftoverTemporaries(path, kBudget);
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, kBudget);
    // Save after save, the clean-up goes on where it stopped, and they all go.
    KeyValueFile file = open();
    // At most 1000 / 32 = 31 saves. The direct call above leaves at least 936 files, so a save has
    // to clear about 30 on average for the final expectation to hold. The loop ends early once
    // only settings.dat is left.
    for (int i = 0; i < kLeftovers / 32 && files().size() > 1; ++i) {
        file.setInt("bestscore", i);
        ASSERT_TRUE(file.save());
    }
    EXPECT_EQ(files(), std::set<std::string>{"settings.dat"});
#endif
}

// --- two writers ----------------------------------------------------------------------------

// Integers by maximum: enough of a merge to see the save use it.
std::string maximumMerge(std::string_view stored, std::string_view mine) {
    // If either text does not parse, the caller's own text is returned unchanged. Otherwise the
    // result starts as a copy of the stored entries, so keys known only to the other writer are
    // kept. A key missing there is added, and one in both takes the larger value: stored 3 against
    // 1 stays 3. std::get<int> throws on a boolean, so keys present on both sides must be
    // integers.
    auto a = KeyValueFile::parseText(stored);
    auto b = KeyValueFile::parseText(mine);
    auto* theirs = std::get_if<KeyValueFile::Entries>(&a);
    auto* ours = std::get_if<KeyValueFile::Entries>(&b);
    if (!theirs || !ours) return std::string(mine);
    KeyValueFile::Entries merged = *theirs;
    for (const auto& [key, value] : *ours) {
        auto it = merged.find(key);
        if (it == merged.end() || std::get<int>(it->second) < std::get<int>(value)) merged[key] = value;
    }
    return KeyValueFile::serializeEntries(merged);
}

TEST_F(StoredFiles, ASaveMergesWithWhatAnotherWriterStoredSinceItRead) {
    for (const bool firstWriterSavesFirst : {true, false}) {
        fs::remove(path);
        // Both objects must be opened before either saves. The second save then works from an
        // outdated view, and without a merge it would overwrite what the first one stored.
        KeyValueFile a = open(), b = open();  // both read "no file"
        a.setMerge(maximumMerge);
        b.setMerge(maximumMerge);
        a.setInt("bestlevel", 3);
        b.setInt("bestscore", 40);
        b.setInt("bestlevel", 1);
        KeyValueFile& first = firstWriterSavesFirst ? a : b;
        KeyValueFile& second = firstWriterSavesFirst ? b : a;
        ASSERT_TRUE(first.save());
        ASSERT_TRUE(second.save());
        // The same in either order. If `a` saves first, `b` finds level 3 stored, keeps it over
        // its own 1 and adds the score 40. If `b` saves first, `a` raises the stored 1 to 3 and
        // keeps the 40.
        const std::map<std::string, int> both = {{"bestlevel", 3}, {"bestscore", 40}};
        EXPECT_EQ(ints(open(), {"bestlevel", "bestscore"}), both) << firstWriterSavesFirst;
        EXPECT_EQ(ints(second, {"bestlevel", "bestscore"}), both) << "the merged record is the one in memory";
    }
}

TEST_F(StoredFiles, TheReadMergeWriteHoldsTheDirectoryLockAndOnlyThen) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's in-memory files have no locks";
#else
    auto lockedByOthers = [&] {
        // flock() locks belong to the open file description, so a fresh open() conflicts with a
        // lock held elsewhere in this same process. LOCK_NB makes the attempt return at once
        // instead of hanging the test, and if the lock was free, closing the descriptor gives it
        // back.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return locked;
    };
    bool lockedDuringMerge = false;
    // The callback runs between the read and the write, which makes it the place to probe the
    // lock. It is called even when there is no stored file, with the status Missing.
    const auto result = dravolin::store::saveMerged(path, 1024, [&](const dravolin::store::ReadFileResult& stored) {
        lockedDuringMerge = lockedByOthers();
        EXPECT_EQ(stored.status, dravolin::store::ReadStatus::Missing);
        return dravolin::store::MergeStep{std::string("merged\n"), false, {}};
    });
    ASSERT_TRUE(result.saved) << result.problem;
    EXPECT_TRUE(lockedDuringMerge);
    EXPECT_FALSE(lockedByOthers()) << "let go after the write";
    EXPECT_EQ(read(path), "merged\n");
#endif
}

}  // namespace
