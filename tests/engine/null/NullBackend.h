// NullBackend.h — what the test's platform-free backend saw (NullBackend.cpp).
#pragma once

#include <string>
#include <vector>

#include "dv/Backend.h"
#include "dv/Runtime.h"

namespace dvnull {

struct DrawCounts {
    int clears = 0;
    int drawCalls = 0;
    int texturedDrawCalls = 0;
    int triangles = 0;
    int presents = 0;
};
DrawCounts& counts();

// The sound side: what was decoded and played (full paths), and whether the backend's sound
// files are still on their way (as a page's are until after its first frame).
struct Sounds {
    bool filesPending = false;
    std::vector<std::string> preloaded;
    std::vector<std::string> played;
};
Sounds& sounds();

}  // namespace dvnull
