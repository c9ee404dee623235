// SoundFile.h: what the engine checks of a sound-effect file before any decoder sees it
// (engine internal; the SDL backend's loader and the browser's player both rely on it).
//
// Contract
// - checkSoundEffect reads only the headers (and, for MP3, the frame headers) of the given
//   bytes and never decodes a sample. It accepts WAV (RIFF/WAVE), Ogg (Vorbis or Opus) and
//   MP3, and refuses any other format: the effects are short one-shot sounds, and a decoder
//   for an open-ended format (tracker modules, MIDI) would decode without a bound.
// - The length a file declares is bounded by kMaxEffectSeconds: a longer file is refused
//   before it is decoded (a 20-minute Ogg decodes to 1.5 GB of samples). The length is
//   the header's word: WAV data bytes over the sample size and rate, the last Ogg page's
//   granule position over the stream's rate (and at most 8 x the limit in packets, each
//   decoding to its codec's largest block), the MPEG frames counted one by one.
// - A WAV whose data chunk declares more bytes than the file holds is "cut": it is accepted
//   (decoders play what there is) and `cut` says so, with both byte counts. Its length and
//   size are judged by what it declares (at most kMaxEffectDataBytes): the decoder
//   allocates the declared length before it reads.
// - On refusal `error` is one line without a file name.
//
//     SoundCheck check;
//     std::string why;
//     if (!checkSoundEffect(bytes.data(), bytes.size(), check, why)) log("rejected: %s", why.c_str());
//     else if (check.cut) log("cut short: %llu of %llu bytes", check.presentBytes, check.declaredBytes);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dv {

// Longest sound effect the engine decodes, in seconds.
constexpr double kMaxEffectSeconds = 10.0;
// Most bytes a WAV's data chunk may declare (10 s of 24-bit stereo at 96 kHz is 5.8 MB).
constexpr unsigned long long kMaxEffectDataBytes = 16ull << 20;

struct SoundCheck {
    enum class Kind { Wav, Ogg, Mp3 };
    Kind kind = Kind::Wav;
    double seconds = 0;  // the length the file declares
    // WAV only: the data chunk's declared length and what the file holds of it.
    bool cut = false;
    unsigned long long declaredBytes = 0, presentBytes = 0;
};

const char* soundKindName(SoundCheck::Kind kind);

bool checkSoundEffect(const unsigned char* data, size_t size, SoundCheck& out, std::string& error);

}  // namespace dv
