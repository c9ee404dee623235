// SdlSoundLoader.cpp: sound effects through SDL2_mixer's loader, within the effect limits.
#include "SdlSoundLoader.h"

#include <cmath>

namespace dv {

size_t maxEffectChunkBytes() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return 0;
    const size_t frame = static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    // A little over the limit: resampling rounds each block up.
    return static_cast<size_t>(std::ceil(kMaxEffectSeconds * 1.01 * rate)) * frame + 4096;
}

Mix_Chunk* loadSoundEffect(const std::vector<unsigned char>& bytes, SoundCheck& check, std::string& why) {
    if (!checkSoundEffect(bytes.data(), bytes.size(), check, why)) return nullptr;
    const size_t limit = maxEffectChunkBytes();
    if (limit == 0) {
        why = "the mixer is not open";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return nullptr;
    }
    // The stream stays ours: some of SDL2_mixer 2.6's decoders leave it unclosed when they
    // fail on a damaged file, whatever freesrc asks.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) {
        why = std::string("the ") + soundKindName(check.kind) + " decoder failed: " + Mix_GetError();
        return nullptr;
    }
    if (chunk->alen > limit) {
        why = "it decodes to " + std::to_string(chunk->alen) + " bytes, longer than its header said and than a " +
              "sound effect may be";
        Mix_FreeChunk(chunk);
        return nullptr;
    }
    return chunk;
}

}  // namespace dv
