// Fuzz target: the key-value store's file (KeyValueFile::load). The first byte chooses
// whether the rest gets a correct "end <crc32>" trailer, so the fuzzer reaches the entry
// parser behind the checksum. A loaded store must save the same record it would read back.
#include "FuzzSupport.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "KeyValueFile.h"

namespace {
std::string scratchPath() {
    static const std::string p = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
                                 "/dravolin-fuzz-store-" + std::to_string(getpid());
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    if (size == 0) return 0;
    std::string body = dravolin::fuzz::text(data + 1, size - 1);
    if (data[0] & 1) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, reinterpret_cast<const Bytef*>(body.data()), body.size()));
        body += std::string("end ") + crc + "\n";
    }
    const std::string path = scratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
    }
    dravolin::store::KeyValueFile file(path, [](const std::string&) {});
    if (file.lastLoadResult() == dravolin::store::KeyValueFile::LoadResult::Loaded) {
        const std::string saved = file.serialize();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << saved;
        }
        dravolin::store::KeyValueFile again(path, [](const std::string&) {});
        require(again.lastLoadResult() == dravolin::store::KeyValueFile::LoadResult::Loaded,
                "a saved record is unreadable");
        require(again.serialize() == saved, "a saved record reads back differently");
    }
    std::remove(path.c_str());
    return 0;
}
