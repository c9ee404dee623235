// Synthesises a short sound effect from its description and writes it as 16-bit PCM WAV.
//
// A description has a "length" in seconds and "layers"; each layer is a tone (sine partials
// with a pitch glide) or filtered noise, with its own start, length, gain and envelope. The mix
// gets a DC-blocking filter, short fades at both ends and is normalised to "peak" dBFS.
#include "assetgen.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace assetgen {
namespace {

// Turns a JSON sound description into a mono WAV file. buildSound allocates one buffer of samples
// for the whole sound, and renderLayer adds each layer into it, shaping tones or noise with glide
// and envelope. The finished mix is then filtered, faded and scaled to its peak, in that order,
// because each step would disturb the result of a later one. Only then are the samples rounded to
// 16 bits and written behind a header built with put16 and put32.
constexpr int kRate = 44100;

// Deterministic white noise in [-1, 1].
struct Noise {
    std::uint32_t state;
    // A zero state would stay zero through the shifts and xors below, so a zero seed is replaced
    // by 1.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to 4294967295, and dividing by half of that maximum gives 0 to 2;
        // the largest state maps to exactly 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// RBJ biquad; coefficients recomputed when the cut-off moves.
struct Biquad {
    // The defaults pass the input through unchanged. x1 to y2 hold the last two inputs and
    // outputs, and set leaves them alone, so a moving cut-off doesn't restart the filter.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(const std::string& type, double freq, double q) {
        // Keeps the cut-off between 20 and 19845 Hz, below half the sample rate, where the
        // formulas hold. q must not be zero, as it is a divisor.
        freq = std::clamp(freq, 20.0, kRate * 0.45);
        double w = 2 * std::numbers::pi * freq / kRate, c = std::cos(w), s = std::sin(w), al = s / (2 * q);
        double a0;
        if (type == "lowpass") {
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
        } else if (type == "highpass") {
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
        } else if (type == "bandpass") {
            b0 = al;
            b1 = 0;
            b2 = -al;
        } else {
            throw Error("unknown filter type " + type);
        }
        // Dividing everything by a0 here spares run a division per sample.
        a0 = 1 + al;
        a1 = -2 * c / a0;
        a2 = (1 - al) / a0;
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved first; the other way round, both history slots would hold
        // the current sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Exponential glide between two values over t in [0, 1].
double glide(const Json& v, double t) {
    if (v.is_number()) return v.get<double>();
    double a = v.at(0).get<double>(), b = v.at(1).get<double>();
    // Equal times give equal ratios, so 400 to 100 is at 200 halfway. A ratio needs two positive
    // ends; otherwise the glide is linear, and 0 to 100 is at 50 halfway.
    if (a > 0 && b > 0) return a * std::pow(b / a, t);
    return a + (b - a) * t;
}

// Attack ramp, exponential decay with time constant "decay" (0 = hold), release ramp at the end.
double envelope(const Json& layer, double t, double length) {
    double attack = layer.value("attack", 0.002), decay = layer.value("decay", 0.0);
    double release = layer.value("release", 0.01);
    double e = 1.0;
    // A raised cosine from 0 to 1 that reaches 0.5 at half the attack. An attack of 0 skips the
    // line and with it the division.
    if (t < attack) e *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
    // Decay is counted from the end of the attack, so the level has no jump there; one decay time
    // later it is at about 0.37.
    if (decay > 0 && t > attack) e *= std::exp(-(t - attack) / decay);
    double left = length - t;
    if (left < release) e *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(0.0, left) / release);
    return e;
}

void renderLayer(const Json& layer, std::vector<double>& mix, std::uint32_t seed) {
    const std::string type = layer.at("type").get<std::string>();
    const double start = layer.value("start", 0.0), length = layer.at("length").get<double>();
    const double gain = layer.value("gain", 1.0);
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const auto count = static_cast<std::size_t>(std::lround(length * kRate));
    // Checked before any sample is written, since the loops below index the mix without further
    // tests.
    if (first + count > mix.size()) throw Error("a layer runs past the end of the sound");

    if (type == "tone") {
        // Partials: [ratio, amplitude] pairs; default is a plain sine.
        std::vector<std::pair<double, double>> partials{{1.0, 1.0}};
        if (layer.contains("partials")) {
            partials.clear();
            for (const Json& p : layer.at("partials"))
                partials.emplace_back(p.at(0).get<double>(), p.at(1).get<double>());
        }
        const double vibRate = layer.value("vibratoRate", 0.0), vibDepth = layer.value("vibratoDepth", 0.0);
        const double partialDecay = layer.value("partialDecay", 0.0);  // higher partials fade faster
        // Each partial accumulates its own phase, so the wave stays continuous while the frequency
        // moves. Computing the sine from t and the current frequency would bend the pitch of a
        // glide.
        std::vector<double> phase(partials.size(), 0.0);
        for (std::size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / kRate, u = t / length;
            // Vibrato depth is a fraction of the frequency: 0.02 at 440 Hz swings by 8.8 Hz either
            // way.
            double f = glide(layer.at("freq"), u) * (1 + vibDepth * std::sin(2 * std::numbers::pi * vibRate * t));
            double v = 0;
            for (std::size_t k = 0; k < partials.size(); ++k) {
                double pf = f * partials[k].first;
                // Skips partials from 19845 Hz up, which would come near or pass half the sample
                // rate and fold back as false tones.
                if (pf >= kRate * 0.45) continue;
                phase[k] += 2 * std::numbers::pi * pf / kRate;
                // The ratio 1 partial never fades here. For ratio 3 with partialDecay 0.2, the
                // factor at 0.1 s is exp(-1), about 0.37.
                double fade = partialDecay > 0 ? std::exp(-t * (partials[k].first - 1) / partialDecay) : 1.0;
                v += partials[k].second * fade * std::sin(phase[k]);
            }
            mix[first + i] += gain * envelope(layer, t, length) * v;
        }
    } else if (type == "noise") {
        Noise noise(seed);
        const std::string ftype = layer.value("filter", std::string("bandpass"));
        const double q = layer.value("q", 1.0);
        // "order" cascades identical filters for a steeper slope.
        std::vector<Biquad> filters(static_cast<std::size_t>(std::clamp(layer.value("order", 1), 1, 4)));
        for (std::size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / kRate, u = t / length;
            // Recomputes the coefficients every 32 samples, about 0.7 ms, to save trigonometry.
            // Sample 0 is included, so the filters are set before their first use.
            if (i % 32 == 0) {
                for (Biquad& f : filters) f.set(ftype, glide(layer.at("cutoff"), u), q);
            }
            double v = noise.next();
            for (Biquad& f : filters) v = f.run(v);
            mix[first + i] += gain * envelope(layer, t, length) * v;
        }
    } else {
        throw Error("unknown layer type " + type);
    }
}

// Writes the low byte first, as WAV requires, whatever the byte order of the host.
void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 255));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v & 0xffff));
    put16(s, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

void buildSound(const Json& sound, const std::string& what, const fs::path& outPath) {
    const double length = sound.at("length").get<double>();
    if (length <= 0 || length > 3) throw Error(what + ": length must be in (0, 3] seconds");
    std::vector<double> mix(static_cast<std::size_t>(std::lround(length * kRate)), 0.0);
    std::uint32_t seed = 0x9e3779b9u;
    for (const Json& layer : sound.at("layers")) {
        renderLayer(layer, mix, seed);
        // Each layer gets its own noise, and the fixed start makes every run produce the same
        // file. Tone layers advance the seed too, so inserting one changes the noise of the layers
        // after it.
        seed = seed * 1664525u + 1013904223u;
    }

    // DC blocker, then fades of 3 ms in and 20 ms out so both ends sit at zero.
    double x1 = 0, y1 = 0;
    for (double& s : mix) {
        // A constant offset drains away: a steady input of 1 gives 1, 0.9975, 0.995 and so on.
        double y = s - x1 + 0.9975 * y1;
        x1 = s;
        y1 = y;
        s = y;
    }
    // These come to 132 and 882 samples. In a sound shorter than both together, the two ramps
    // overlap and multiply.
    const std::size_t fadeIn = kRate * 3 / 1000, fadeOut = kRate * 20 / 1000;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double g = 1.0;
        if (i < fadeIn) g *= static_cast<double>(i) / fadeIn;
        std::size_t left = mix.size() - 1 - i;
        if (left < fadeOut) g *= static_cast<double>(left) / fadeOut;
        mix[i] *= g;
    }
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    // Also prevents a division by zero when the samples are scaled.
    if (peak <= 0) throw Error(what + ": the sound is silent");
    // Converts decibels to a factor: the default of -1 gives 0.891, so the loudest sample becomes
    // 29204. A peak above 0 would be cut off by the clamp below.
    const double target = std::pow(10.0, sound.value("peak", -1.0) / 20.0);

    std::string data;
    for (double s : mix) {
        long v = std::lround(s / peak * target * 32767.0);
        put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L))));
    }
    std::string wav = "RIFF";
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data header make 36. One second of sound has 88200 data bytes, giving 88236.
    put32(wav, static_cast<std::uint32_t>(36 + data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kRate);
    // Bytes per second, at two bytes per mono sample; the next two fields are bytes per sample
    // frame and bits per sample.
    put32(wav, kRate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<std::uint32_t>(data.size()));
    wav += data;
    writeFile(outPath, wav);
}

}  // namespace assetgen
