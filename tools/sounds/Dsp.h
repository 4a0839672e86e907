// Small building blocks of the generated sounds and music: a deterministic random generator,
// oscillators, envelopes, filters and a plucked string. Everything works on float samples at a
// given rate; nothing depends on the machine, so the same seed gives the same samples anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsp
{

constexpr double PI = 3.14159265358979323846;

class Random
{
public:
    explicit Random(uint32_t seed) : x(seed * 2654435761u + 12345u) {}
    // 0 .. 1
    double next()
    {
        x = x * 1664525u + 1013904223u;
        return double(x >> 8) / 16777216.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
    double noise() { return next() * 2.0 - 1.0; }

private:
    uint32_t x;
};

// A phase accumulator for the classic waves; `step` advances by a frequency.
struct Osc {
    double phase = 0;
    double step(double freq, double rate)
    {
        phase += freq / rate;
        phase -= static_cast<double>(static_cast<int64_t>(phase));
        return phase;
    }
};
double sine(double phase);
double saw(double phase);
double square(double phase, double width = 0.5);
double triangle(double phase);

// A state-variable filter: low, band and high pass outputs of one input sample.
struct Svf {
    // cutoff in Hz, resonance 0 (none) .. about 0.95
    double lowpass(double in, double cutoff, double rate, double resonance = 0.2);
    double bandpass(double in, double cutoff, double rate, double resonance = 0.5);
    double highpass(double in, double cutoff, double rate, double resonance = 0.2);

private:
    double s1 = 0, s2 = 0; // the two integrators' states
    double low = 0, band = 0, high = 0;
    // The coefficients of the last cutoff and rate: most callers keep them for many samples.
    double lastCutoff = -1, lastRate = -1, g = 0;
    void run(double in, double cutoff, double rate, double resonance);
};

// Attack then exponential decay to silence over `length` seconds.
double percussive(double t, double attack, double decay);
// Linear attack, hold, linear release within `length`.
double adsr(double t, double length, double attack, double release);

// A plucked string (Karplus-Strong) of the given frequency, `seconds` long.
std::vector<float> pluck(double freq, double seconds, int rate, double brightness, Random& random);

// Scales the samples so that the loudest is `peak`.
void normalise(std::vector<float>& samples, double peak);
// Scales the samples so that their root mean square is `rms`.
void normaliseRms(std::vector<float>& samples, double rms);
// Holds every sample within +-`ceiling` by a gain that falls over `attack` frames ahead of a peak
// and recovers over about `release` frames after it; `circular` treats the samples as a loop, so
// that the gain is continuous across its seam.
void limit(std::vector<float>& samples, int channels, double ceiling, size_t attack, size_t release, bool circular);
// Makes a loop seamless: the last `overlap` samples fade into the first ones and are cut off.
void closeLoop(std::vector<float>& samples, size_t overlap, int channels);

} // namespace dsp
