// The building blocks of the generated sounds.
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace dsp
{

double sine(double phase)
{
    return std::sin(2 * PI * phase);
}

double saw(double phase)
{
    return 2 * phase - 1;
}

double square(double phase, double width)
{
    return phase < width ? 1.0 : -1.0;
}

double triangle(double phase)
{
    return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
}

void Svf::run(double in, double cutoff, double rate, double resonance)
{
    // The trapezoidal (zero-delay feedback) form: stable at every cutoff and resonance.
    const double g = std::tan(PI * std::clamp(cutoff, 10.0, rate * 0.45) / rate);
    const double k = 2 * (1 - std::clamp(resonance, 0.0, 0.97));
    const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = in - s2;
    const double v1 = a1 * s1 + a2 * v3;
    const double v2 = s2 + a2 * s1 + a3 * v3;
    s1 = 2 * v1 - s1;
    s2 = 2 * v2 - s2;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
}

double Svf::lowpass(double in, double cutoff, double rate, double resonance)
{
    run(in, cutoff, rate, resonance);
    return low;
}

double Svf::bandpass(double in, double cutoff, double rate, double resonance)
{
    run(in, cutoff, rate, resonance);
    return band;
}

double Svf::highpass(double in, double cutoff, double rate, double resonance)
{
    run(in, cutoff, rate, resonance);
    return high;
}

double percussive(double t, double attack, double decay)
{
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / std::max(decay, 1e-4));
}

double adsr(double t, double length, double attack, double release)
{
    if (t < 0 || t > length) return 0;
    double v = 1;
    if (t < attack) v = t / attack;
    if (length - t < release) v = std::min(v, (length - t) / release);
    return v;
}

std::vector<float> pluck(double freq, double seconds, int rate, double brightness, Random& random)
{
    const size_t period = std::max<size_t>(2, size_t(rate / freq));
    std::vector<double> line(period);
    for (double& v : line)
        v = random.noise();
    std::vector<float> out(size_t(seconds * rate));
    size_t at = 0;
    const double keep = 0.5 * std::clamp(brightness, 0.0, 1.0);
    for (float& s : out) {
        const size_t nextAt = (at + 1) % period;
        const double v = line[at];
        line[at] = 0.996 * ((0.5 + keep) * v + (0.5 - keep) * line[nextAt]);
        s = float(v);
        at = nextAt;
    }
    return out;
}

void normalise(std::vector<float>& samples, double peak)
{
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::abs(s));
    if (loudest <= 1e-6f) return;
    const float k = float(peak / loudest);
    for (float& s : samples)
        s *= k;
}

void closeLoop(std::vector<float>& samples, size_t overlap, int channels)
{
    const size_t frames = samples.size() / size_t(channels);
    if (overlap * 2 >= frames) return;
    const size_t keep = frames - overlap;
    for (size_t i = 0; i < overlap; ++i) {
        const float fadeIn = float(i) / float(overlap);
        for (int c = 0; c < channels; ++c) {
            float& head = samples[i * size_t(channels) + size_t(c)];
            const float tail = samples[(keep + i) * size_t(channels) + size_t(c)];
            head = head * fadeIn + tail * (1 - fadeIn);
        }
    }
    samples.resize(keep * size_t(channels));
}

} // namespace dsp
