// FuzzSupport.h: what the fuzz targets share.
//
// Every target defines LLVMFuzzerTestOneInput for one parser of outside input and checks
// what must hold for any input (no crash, no undefined behaviour, no leak, and the
// target's own invariants, which abort when broken). Built two ways (cmake/fuzz.cmake):
// with libFuzzer under clang (DRAVOLIN_FUZZ=ON, run by scripts/fuzz), and with
// ReplayMain.cpp, which feeds saved inputs to the same function as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace dravolin::fuzz {

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// An invariant that any input must keep; reported and aborted on (the fuzzer saves the input).
inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace dravolin::fuzz
