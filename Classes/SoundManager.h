// SoundManager.h — the game's one entry point for sound effects.
//
// A process-wide singleton created on first use: the constructor preloads the six effects
// ("crack.wav", "tap.wav", "getpoint.wav", "hitwall.wav", "jump.wav", "getdoublepoint.wav",
// in that order) and sets the effects volume to 0.5. Each play operation plays its file
// once (no loop, pitch 1, pan 0, gain 1). The game plays no music.
#pragma once

namespace dv {
class AudioEngine;
}

class SoundManager {
public:
    virtual ~SoundManager() = default;

    static SoundManager* getInstance();

    void tabSound();        // "tap.wav": a button or level item was activated
    void swipeSound();      // "jump.wav": a move with a gain above 1 is animated
    void winSound();        // "getpoint.wav": the player won
    void failSound();       // "hitwall.wav": the computer won, or a draw
    void crackSound();      // "crack.wav"
    void winDoubleSound();  // "getdoublepoint.wav"

    // Drops the instance so the next getInstance preloads again (tests: a fresh engine).
    static void resetForTesting();

protected:
    SoundManager();  // only getInstance creates it

private:
    dv::AudioEngine* audioEngine = nullptr;  // the engine's player, not owned
};
