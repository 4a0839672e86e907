// The synthesiser behind oggsynth.
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace oggsynth
{

namespace
{

// Takes the text only if strtod consumes all of it and the result is finite, so "440Hz", "inf" and
// "nan" fail. Empty text needs its own test, because there the end pointer also rests on the
// terminating zero.
bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(out);
}

// The phase counts cycles, not radians; only its fraction matters, so 2.25 and 0.25 give the same
// sample.
double waveAt(Wave wave, double phase, uint32_t& noise)
{
    double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * M_PI * p);
    case Wave::Square:
        return p < 0.5 ? 1.0 : -1.0;
    case Wave::Saw:
        return 2.0 * p - 1.0;
    case Wave::Triangle:
        return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::Noise:
        // Each call advances the caller's state and ignores the phase, so a noise voice sounds the
        // same at any freq. The 15 bits kept, 0 to 32767, map onto -1 to 1.
        noise = noise * 214013u + 2531011u;
        return ((noise >> 16) & 0x7fff) / 16383.5 - 1.0;
    }
    return 0.0;
}

} // namespace

// Overwrites only the fields the text names, and a repeated key's last value wins. On failure the
// items before the bad one have already been stored.
bool parseVoice(const std::string& text, Voice& voice, std::string& error)
{
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t eq = item.find('=');
        if (eq == std::string::npos) {
            error = "expected key=value in '" + item + "'";
            return false;
        }
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "wave") {
            if (value == "sine")
                voice.wave = Wave::Sine;
            else if (value == "square")
                voice.wave = Wave::Square;
            else if (value == "saw")
                voice.wave = Wave::Saw;
            else if (value == "triangle")
                voice.wave = Wave::Triangle;
            else if (value == "noise")
                voice.wave = Wave::Noise;
            else {
                error = "unknown wave '" + value + "'";
                return false;
            }
            continue;
        }
        double number = 0.0;
        if (!parseNumber(value, number)) {
            error = "not a number: '" + item + "'";
            return false;
        }
        if (key == "freq")
            voice.freq = number;
        else if (key == "to")
            voice.freqTo = number;
        else if (key == "amp")
            voice.amp = number;
        else if (key == "at")
            voice.at = number;
        else if (key == "len")
            voice.len = number;
        else if (key == "attack")
            voice.attack = number;
        else if (key == "release")
            voice.release = number;
        else if (key == "decay")
            voice.decay = number;
        else if (key == "pan")
            voice.pan = std::clamp(number, -1.0, 1.0);
        else {
            error = "unknown key '" + key + "'";
            return false;
        }
    }
    return true;
}

// Returns interleaved samples, frames times channels. Any channel count but 1 is mixed as stereo,
// so the caller must allow only 1 or 2.
std::vector<int16_t> render(const Clip& clip)
{
    const size_t frames = (size_t)std::llround(clip.duration * clip.rate);
    std::vector<double> mix(frames * clip.channels, 0.0);
    // One noise state runs through all voices in order, so the same seed and voices repeat
    // exactly, while adding a noise voice changes the noise of those after it.
    uint32_t noise = clip.seed;
    for (const Voice& v : clip.voices) {
        // A negative len lasts to the clip's end: at 0.5 in a 2 second clip gives 1.5 seconds.
        double len = v.len < 0.0 ? clip.duration - v.at : v.len;
        size_t first = (size_t)std::llround(v.at * clip.rate);
        size_t count = (size_t)std::llround(len * clip.rate);
        double phase = 0.0;
        for (size_t i = 0; i < count && first + i < frames; i++) {
            double t = (double)i / clip.rate;
            // Dividing by count - 1 lets the last sample land exactly on freqTo: five samples give
            // 0, 0.25, 0.5, 0.75, 1. A single sample would divide by zero.
            double progress = count > 1 ? (double)i / (count - 1) : 0.0;
            double freq = v.freqTo < 0.0 ? v.freq : v.freq + (v.freqTo - v.freq) * progress;
            double envelope = v.amp * std::exp(-v.decay * t);
            if (v.attack > 0.0 && t < v.attack) envelope *= t / v.attack;
            // The release counts back from the voice's own len, so a voice cut off by the clip's
            // end stops without its fade.
            double remaining = len - t;
            if (v.release > 0.0 && remaining < v.release) envelope *= std::max(0.0, remaining / v.release);
            double sample = waveAt(v.wave, phase, noise) * envelope;
            // Adding up the phase step by step keeps the wave continuous while a sweep changes
            // freq. At 441 Hz and a rate of 44100 each sample moves 0.01 cycle.
            phase += freq / clip.rate;
            if (clip.channels == 1) {
                mix[first + i] += sample;
            } else {
                // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1, and pan 0
                // leaves both full.
                mix[(first + i) * 2] += sample * std::min(1.0, 1.0 - v.pan);
                mix[(first + i) * 2 + 1] += sample * std::min(1.0, 1.0 + v.pan);
            }
        }
    }
    std::vector<int16_t> out(mix.size());
    // Clamping waits until all voices are summed, so loud ones may still cancel out; what remains
    // beyond full scale is flattened instead of overflowing 16 bits.
    for (size_t i = 0; i < mix.size(); i++)
        out[i] = (int16_t)std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0);
    return out;
}

} // namespace oggsynth
