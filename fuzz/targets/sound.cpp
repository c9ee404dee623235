// Fuzz target: sound effects (WAV, Ogg, MP3) through the SDL backend's loader
// (loadSoundEffect: the engine's header checks, then SDL2_mixer's decoder) on SDL's dummy
// audio driver. Whatever the bytes: a refusal has a reason, and an effect that loads
// declares at most the effect's length and decodes to no more than it.
#include <SDL.h>

#include <cstdlib>

#include "../../engine/backend/sdl/SdlSoundLoader.h"
#include "FuzzSupport.h"

namespace {

bool openMixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    static const bool open = openMixer();
    require(open, "the mixer does not open on the dummy audio driver");
    dv::SoundCheck check;
    std::string why;
    Mix_Chunk* chunk = dv::loadSoundEffect(std::vector<unsigned char>(data, data + size), check, why);
    if (!chunk) {
        require(!why.empty(), "a refusal without a reason");
        return 0;
    }
    require(check.seconds <= dv::kMaxEffectSeconds, "an effect longer than the limit loaded");
    require(chunk->alen <= dv::maxEffectChunkBytes(), "an effect decoded to more than the limit");
    Mix_FreeChunk(chunk);
    return 0;
}
