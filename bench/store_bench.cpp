// One save of the settings file (re-read and merge under the directory's lock, temporary
// file, fsync, rename, directory fsync, a bounded clean-up step) in a directory that holds
// 100,000 temporary files left by killed saves: of a live writer (never removed: every save
// only looks at its next few entries) and of gone writers (each save removes a few), beside
// the same save in an empty directory.
//
//   store_bench [--benchmark_filter=...]     (TMPDIR chooses the file system)
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AtomicFile.h"
#include "KeyValueFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLeftovers = 100000;

long goneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A fresh directory with `leftovers` temporary files of the writer `pid`.
fs::path directoryWith(int leftovers, long pid) {
    std::string pattern = (fs::temp_directory_path() / "dravolin-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    const fs::path dir = pattern;
    const std::string prefix = dravolin::store::temporaryNamePrefixOf((dir / "UserDefault.dat").string(), pid);
    for (int i = 0; i < leftovers; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06d", i);
        std::ofstream(prefix + suffix) << "half a record";
    }
    return dir;
}

void save(benchmark::State& state, int leftovers, long writer) {
    const fs::path dir = directoryWith(leftovers, writer);
    dravolin::store::KeyValueFile file((dir / "UserDefault.dat").string(), [](const std::string&) {});
    int score = 0;
    for (auto _ : state) {
        file.setInt("bestscore", ++score);
        if (!file.save()) state.SkipWithError(file.lastSaveProblem().c_str());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void SaveInAnEmptyDirectory(benchmark::State& state) { save(state, 0, ::getppid()); }
void SaveBesideLeftoversOfALiveWriter(benchmark::State& state) { save(state, kLeftovers, ::getppid()); }
void SaveBesideLeftoversOfGoneWriters(benchmark::State& state) { save(state, kLeftovers, goneProcess()); }

BENCHMARK(SaveInAnEmptyDirectory)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(SaveBesideLeftoversOfALiveWriter)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(SaveBesideLeftoversOfGoneWriters)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
