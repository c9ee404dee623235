// save_loop — saves one key-value file in a loop until it is killed; the writer of the
// kill test (kill_check.cpp).
//
//   save_loop FILE WRITER_ID
//
// Every record holds kKeys integer keys that all carry the same sequence number, plus the
// writer's id, so a record put together from two saves shows up as mixed numbers even
// before the checksum. It starts from the record in the file when it can read one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KeyValueFile.h"

namespace {
constexpr int kKeys = 400;  // about 8 KB a record: writes take long enough to be cut
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_loop FILE WRITER_ID\n");
        return 2;
    }
    const int writer = std::atoi(argv[2]);
    dravolin::store::KeyValueFile file(argv[1], [](const std::string&) {});
    int sequence = file.getInt("sequence").value_or(0);
    for (;;) {
        ++sequence;
        file.setInt("writer", writer);
        file.setInt("sequence", sequence);
        for (int k = 0; k < kKeys; ++k) file.setInt("key" + std::to_string(k), sequence);
        if (!file.save()) {
            std::fprintf(stderr, "save_loop: %s\n", file.lastSaveProblem().c_str());
            return 1;
        }
    }
}
