// SoundFile.cpp: header checks of sound-effect files (WAV, Ogg Vorbis/Opus, MP3).
#include "SoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace dv {

namespace {

uint32_t le16(const unsigned char* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }
uint64_t le64(const unsigned char* p) { return uint64_t{le32(p)} | (uint64_t{le32(p + 4)} << 32); }
uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::string seconds(double s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

std::string tooLong(double s) {
    return "it lasts " + seconds(s) + ", longer than the " + seconds(kMaxEffectSeconds) + " of a sound effect";
}

// --- WAV ----------------------------------------------------------------------------------
bool checkWav(const unsigned char* d, size_t size, SoundCheck& out, std::string& error) {
    out.kind = SoundCheck::Kind::Wav;
    uint32_t channels = 0, rate = 0, bits = 0;
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= size && !(haveFormat && haveData)) {
        const unsigned char* chunk = d + pos;
        const uint64_t length = le32(chunk + 4);
        const uint64_t body = pos + 8;
        const uint64_t present = std::min<uint64_t>(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (present < 16) {
                error = "its fmt chunk is cut short";
                return false;
            }
            channels = le16(d + body + 2);
            rate = le32(d + body + 4);
            bits = le16(d + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            haveData = true;
            out.declaredBytes = length;
            out.presentBytes = present;
            out.cut = present < length;
            if (out.cut) break;  // nothing follows a data chunk that runs past the end
        }
        pos = body + length + (length & 1);
    }
    if (!haveFormat) {
        error = "a WAV file without a fmt chunk";
        return false;
    }
    if (!haveData) {
        error = "a WAV file without a data chunk";
        return false;
    }
    if (channels == 0 || rate == 0 || bits == 0) {
        error = "its fmt chunk gives no channels, sample rate or sample size";
        return false;
    }
    // The decoder takes the data chunk's word for its length (it allocates all of it before
    // reading), so a cut file is judged by what it declares.
    if (out.declaredBytes > kMaxEffectDataBytes) {
        error = "its data chunk declares " + std::to_string(out.declaredBytes) + " bytes, more than the " +
                std::to_string(kMaxEffectDataBytes >> 20) + " MiB of a sound effect";
        return false;
    }
    out.seconds = static_cast<double>(out.declaredBytes) * 8.0 / (static_cast<double>(rate) * channels * bits);
    if (out.seconds > kMaxEffectSeconds) {
        error = tooLong(out.seconds);
        return false;
    }
    return true;
}

// --- Ogg ----------------------------------------------------------------------------------
// Per logical stream: its codec's rate, the granule of its last page, and the most samples
// its packets can decode to, whatever the granules say (a Vorbis packet at most half its
// long block; an Opus packet what its table-of-contents byte says, at most 120 ms).
struct OggStream {
    double rate = 0;
    uint64_t preSkip = 0;
    bool opus = false;
    double maxPerPacket = 0;  // Vorbis
    uint64_t lastGranule = 0;
    double decodable = 0;  // samples
};

// The 48 kHz samples an Opus packet decodes to, from its first bytes.
double opusSamples(const unsigned char* p, size_t n) {
    if (n == 0) return 0;
    static const double kFrameMs[32] = {10,  20, 40, 60, 10,  20, 40, 60, 10,  20, 40, 60, 10,  20, 10, 20,
                                        2.5, 5,  10, 20, 2.5, 5,  10, 20, 2.5, 5,  10, 20, 2.5, 5,  10, 20};
    const double frame = kFrameMs[p[0] >> 3];
    const int code = p[0] & 3;
    const double frames = code == 0 ? 1 : code < 3 ? 2 : n > 1 ? (p[1] & 0x3F) : 0;
    return std::min(frame * frames, 120.0) * 48;
}

// The first packet of a stream's first page: a Vorbis or Opus identification header.
bool identify(const unsigned char* p, size_t n, OggStream& s, std::string& error) {
    if (n >= 30 && p[0] == 1 && std::memcmp(p + 1, "vorbis", 6) == 0) {
        s.rate = le32(p + 12);
        const int longBlock = p[28] >> 4;  // log2 of the long block size
        if (s.rate == 0 || longBlock < 6 || longBlock > 13) {
            error = "its Vorbis header gives no sample rate or a bad block size";
            return false;
        }
        s.maxPerPacket = static_cast<double>(1u << longBlock) / 2;
        return true;
    }
    if (n >= 19 && std::memcmp(p, "OpusHead", 8) == 0) {
        s.rate = 48000;  // Opus granules always count 48 kHz samples
        s.preSkip = le16(p + 10);
        s.opus = true;
        return true;
    }
    error = "an Ogg stream of neither Vorbis nor Opus";
    return false;
}

// The offset of the next "OggS" at or after `from`, or `size`.
size_t findPage(const unsigned char* d, size_t size, size_t from) {
    for (size_t p = from; p + 4 <= size; ++p) {
        const void* hit = std::memchr(d + p, 'O', size - p);
        if (!hit) return size;
        p = static_cast<size_t>(static_cast<const unsigned char*>(hit) - d);
        if (p + 4 <= size && std::memcmp(d + p, "OggS", 4) == 0) return p;
    }
    return size;
}

// Adds what the packets that start on the page at `page` can decode to (a packet continued
// from the page before was counted there).
void countPackets(const unsigned char* d, size_t size, size_t page, OggStream& s) {
    const size_t segments = d[page + 26];
    size_t at = page + 27 + segments;
    bool starts = (d[page + 5] & 1) == 0;
    for (size_t i = 0; i < segments; ++i) {
        if (starts)
            s.decodable += s.opus ? opusSamples(d + std::min(at, size), size - std::min(at, size)) : s.maxPerPacket;
        at += d[page + 27 + i];
        starts = d[page + 27 + i] < 255;
    }
}

bool checkOgg(const unsigned char* d, size_t size, SoundCheck& out, std::string& error) {
    out.kind = SoundCheck::Kind::Ogg;
    std::map<uint32_t, OggStream> streams;
    for (size_t page = 0; page + 27 <= size;) {
        const size_t segments = d[page + 26];
        const size_t lacing = page + 27;
        if (d[page + 4] != 0 || lacing + segments > size) {  // version 0 only; a cut header: search on
            page = findPage(d, size, page + 1);
            continue;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += d[lacing + i];
        const size_t payload = lacing + segments;
        const uint32_t serial = le32(d + page + 14);
        const bool first = (d[page + 5] & 2) != 0;
        auto it = streams.find(serial);
        if (first && it == streams.end()) {
            OggStream s;
            if (!identify(d + payload, std::min(body, size - payload), s, error)) return false;
            it = streams.emplace(serial, s).first;
        }
        if (it != streams.end()) {
            const uint64_t granule = le64(d + page + 6);
            if (granule != ~uint64_t{0}) it->second.lastGranule = std::max(it->second.lastGranule, granule);
            countPackets(d, size, page, it->second);
        }
        const size_t next = payload + body;
        page = next + 4 <= size && std::memcmp(d + next, "OggS", 4) == 0 ? next : findPage(d, size, page + 1);
    }
    if (streams.empty()) {
        error = "an Ogg file without a stream header";
        return false;
    }
    double declared = 0, decodable = 0;
    for (const auto& [serial, s] : streams) {
        const uint64_t samples = s.lastGranule > s.preSkip ? s.lastGranule - s.preSkip : 0;
        declared += static_cast<double>(samples) / s.rate;
        decodable += s.decodable / s.rate;
    }
    out.seconds = declared;
    if (declared > kMaxEffectSeconds) {
        error = tooLong(declared);
        return false;
    }
    // Decoders decode every packet, whatever the last granule claims: bound that too.
    if (decodable > 8 * kMaxEffectSeconds) {
        error = "its packets hold up to " + seconds(decodable) + " of sound, more than the " +
                seconds(kMaxEffectSeconds) + " of a sound effect";
        return false;
    }
    return true;
}

// --- MP3 ----------------------------------------------------------------------------------
struct MpegFrame {
    size_t bytes = 0;
    double seconds = 0;
    bool freeFormat = false;
};

// One MPEG audio frame header; false when `h` is none.
bool parseFrame(uint32_t h, MpegFrame& f) {
    static const int kBitrates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                             {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                             {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                            {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    if ((h >> 21) != 0x7FF) return false;
    const uint32_t version = (h >> 19) & 3, layerBits = (h >> 17) & 3, bitrateIndex = (h >> 12) & 15,
                   rateIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
    if (version == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    const int layer = 4 - static_cast<int>(layerBits);  // 1, 2 or 3
    const bool mpeg1 = version == 3;
    const int rate = kRates[version == 3 ? 0 : version == 2 ? 1 : 2][rateIndex];
    const int kbps = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex];
    const int samples = layer == 1 ? 384 : (layer == 3 && !mpeg1) ? 576 : 1152;
    f.freeFormat = kbps == 0;
    if (f.freeFormat) return true;
    if (layer == 1)
        f.bytes = static_cast<size_t>((12 * kbps * 1000 / rate + static_cast<int>(padding)) * 4);
    else
        f.bytes = static_cast<size_t>(samples / 8 * kbps * 1000 / rate + static_cast<int>(padding));
    f.seconds = static_cast<double>(samples) / rate;
    return f.bytes >= 4;
}

bool checkMp3(const unsigned char* d, size_t size, SoundCheck& out, std::string& error) {
    out.kind = SoundCheck::Kind::Mp3;
    size_t pos = 0;
    // An ID3v2 tag: 10 bytes, its size in 7-bit bytes, and a footer when flagged.
    if (size >= 10 && std::memcmp(d, "ID3", 3) == 0) {
        const size_t tag = (size_t{d[6] & 0x7Fu} << 21) | (size_t{d[7] & 0x7Fu} << 14) | (size_t{d[8] & 0x7Fu} << 7) |
                           size_t{d[9] & 0x7Fu};
        pos = 10 + tag + ((d[5] & 0x10) != 0 ? 10 : 0);
    }
    // Every frame a decoder could find: frames one after another, and a new search after
    // bytes that are no frame.
    size_t frames = 0;
    double total = 0;
    while (pos + 4 <= size) {
        MpegFrame f;
        if (!parseFrame(be32(d + pos), f)) {
            ++pos;
            continue;
        }
        if (f.freeFormat) {
            if (frames == 0) {
                error = "a free-format MP3 (no bit rate: its length cannot be told)";
                return false;
            }
            ++pos;
            continue;
        }
        ++frames;
        total += f.seconds;
        if (total > kMaxEffectSeconds) {
            error = "it lasts more than " + seconds(kMaxEffectSeconds) + ", the longest a sound effect may";
            return false;
        }
        pos += f.bytes;
    }
    if (frames == 0) {
        error = "an MP3 file without an MPEG audio frame";
        return false;
    }
    out.seconds = total;
    return true;
}

}  // namespace

const char* soundKindName(SoundCheck::Kind kind) {
    switch (kind) {
        case SoundCheck::Kind::Wav: return "WAV";
        case SoundCheck::Kind::Ogg: return "Ogg";
        case SoundCheck::Kind::Mp3: return "MP3";
    }
    return "?";
}

bool checkSoundEffect(const unsigned char* d, size_t size, SoundCheck& out, std::string& error) {
    out = SoundCheck();
    error.clear();
    if (size == 0 || !d) {
        error = "the file is empty";
        return false;
    }
    if (size >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0)
        return checkWav(d, size, out, error);
    if (size >= 4 && std::memcmp(d, "OggS", 4) == 0) return checkOgg(d, size, out, error);
    if ((size >= 3 && std::memcmp(d, "ID3", 3) == 0) || (size >= 2 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0))
        return checkMp3(d, size, out, error);
    error = "not a WAV, Ogg or MP3 file";
    return false;
}

}  // namespace dv
