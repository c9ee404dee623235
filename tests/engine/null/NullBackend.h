// NullBackend.h — what the test's platform-free backend saw (NullBackend.cpp).
#pragma once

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

}  // namespace dvnull
