// RandomDraw.h — the game's only random draw, and its generator's whole state.
//
// randomDraw(n) is lrand48 (never seeded), scaled to a resolution of one thousandth, then
// taken modulo n: a draw in [0, n); for n < 1 the result is 0 and no draw is made.
// randomDrawState() reads the generator's whole 48-bit state without changing it, and
// setRandomDrawState() puts one back, so that a resumed match draws on exactly as it would
// have (seed48 also sets lrand48's standard multiplier and addend, the ones an unseeded
// generator uses). The game calls them by their names in GameManager (RamdomNumber,
// randomState, setRandomState); the rules draw level 1's start cell with randomDraw.
//
//   GameManager::setRandomState(saved.random);   // a resumed match draws on as before
//   const int cell = randomDraw(6);              // 0 to 5
#pragma once

#include "MatchState.h"

int randomDraw(int n);
MatchState::RandomState randomDrawState();
void setRandomDrawState(const MatchState::RandomState& state);
