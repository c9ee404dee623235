/*
 * Plays the game's sound effects through the engine's player, which the constructor looks up once
 * and the play methods share. getInstance builds the object on first use, and its pointer stays
 * good until resetForTesting drops the instance.
 */
#include "SoundManager.h"

#include <memory>

#include "dv/Services.h"

namespace {

constexpr const char* kCrack = "crack.wav";
constexpr const char* kTap = "tap.wav";
constexpr const char* kWin = "getpoint.wav";
constexpr const char* kFail = "hitwall.wav";
constexpr const char* kJump = "jump.wav";
constexpr const char* kWinDouble = "getdoublepoint.wav";
constexpr float kEffectsVolume = 0.5f;

// The singleton's concrete type, so that the protected constructor stays out of reach of
// everyone but getInstance.
struct SoundManagerInstance final : SoundManager {};

std::unique_ptr<SoundManager>& instanceSlot() {
    static std::unique_ptr<SoundManager> instance;
    return instance;
}

void play(dv::AudioEngine* engine, const char* file) {
    // A manager built without an engine still accepts calls and simply stays silent.
    if (engine == nullptr) return;
    (void)engine->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

SoundManager::SoundManager() : audioEngine(dv::AudioEngine::getInstance()) {
    // The engine is not looked up again later: an instance built too early stays silent until
    // resetForTesting.
    if (audioEngine == nullptr) return;
    for (const char* file : {kCrack, kTap, kWin, kFail, kJump, kWinDouble}) {
        audioEngine->preloadEffect(file);
    }
    audioEngine->setEffectsVolume(kEffectsVolume);
}

SoundManager* SoundManager::getInstance() {
    auto& slot = instanceSlot();
    // make_unique cannot reach the protected constructor, but the derived type's implicit one can.
    if (!slot) slot = std::make_unique<SoundManagerInstance>();
    return slot.get();
}

void SoundManager::resetForTesting() { instanceSlot().reset(); }

void SoundManager::tabSound() { play(audioEngine, kTap); }
void SoundManager::swipeSound() { play(audioEngine, kJump); }
void SoundManager::winSound() { play(audioEngine, kWin); }
void SoundManager::failSound() { play(audioEngine, kFail); }
void SoundManager::crackSound() { play(audioEngine, kCrack); }
void SoundManager::winDoubleSound() { play(audioEngine, kWinDouble); }
