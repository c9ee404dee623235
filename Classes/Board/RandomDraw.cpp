#include "RandomDraw.h"

#include <cstdlib>

int randomDraw(int n) {
    if (n < 1) return 0;
    const long r = lrand48();
    const float f = static_cast<float>(r) / 2147483648.0f;
    const int k = static_cast<int>(static_cast<double>(f) * 1000.0);
    return std::abs(k) % n;
}

MatchState::RandomState randomDrawState() {
    // seed48 sets a state and hands back the one before: set any, read, put it back.
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* previous = seed48(probe);
    MatchState::RandomState state{previous[0], previous[1], previous[2]};
    setRandomDrawState(state);
    return state;
}

void setRandomDrawState(const MatchState::RandomState& state) {
    unsigned short words[3] = {state[0], state[1], state[2]};
    seed48(words);
}
