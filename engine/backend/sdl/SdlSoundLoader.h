// SdlSoundLoader.h: one sound effect decoded by SDL2_mixer from its checked bytes (the SDL
// backend's loader; the sound fuzz target drives it too).
//
// Contract
// - The mixer must be open (Mix_OpenAudio): it decodes into the device's format.
// - The bytes go through checkSoundEffect (engine/src/SoundFile.h) first, so nothing is
//   decoded that is not WAV, Ogg or MP3 or that declares more than kMaxEffectSeconds.
//   What the decoder then gives is bounded again: a chunk longer than the limit (the
//   header lied) is freed and refused.
// - Null and one line in `why` (no file name) on refusal; else a chunk the caller frees
//   with Mix_FreeChunk. `check` tells what the headers said (a cut WAV, the length).
#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <string>
#include <vector>

#include "../../src/SoundFile.h"

namespace dv {

// The most bytes a decoded effect may take in the open device's format (0 when closed).
size_t maxEffectChunkBytes();

Mix_Chunk* loadSoundEffect(const std::vector<unsigned char>& bytes, SoundCheck& check, std::string& why);

}  // namespace dv
