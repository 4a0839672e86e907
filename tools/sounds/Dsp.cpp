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
    // Expects a phase from 0 up to 1, as Osc::step gives for a positive frequency: 0 gives -1, 0.5
    // gives 0, and the jump back to -1 comes at the wrap.
    return 2 * phase - 1;
}

double square(double phase, double width)
{
    return phase < width ? 1.0 : -1.0;
}

double triangle(double phase)
{
    // Rises from -1 at phase 0 to 1 at 0.5, then falls back to -1, so both halves meet: phase 0.75
    // gives 3 - 3 = 0.
    return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
}

// Computes the three outputs in one step and moves the integrators on by one sample. Calling two
// of the public filters on one Svf for the same sample would advance it twice, so each filtered
// signal needs an Svf of its own.
void Svf::run(double in, double cutoff, double rate, double resonance)
{
    // The trapezoidal (zero-delay feedback) form: stable at every cutoff and resonance.
    if (cutoff != lastCutoff || rate != lastRate) {
        // The tangent has its pole at half the sample rate; the clamp stops short of it, at 9922.5
        // Hz for a rate of 22050.
        g = std::tan(PI * std::clamp(cutoff, 10.0, rate * 0.45) / rate);
        lastCutoff = cutoff;
        lastRate = rate;
    }
    // The damping runs from 2 with no resonance down to 0.06 at the clamp, so it stays above zero
    // and the filter's ringing still dies away.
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
    // Here `decay` is a time constant: that many seconds after the attack the level is about 0.37,
    // not zero. With a zero attack the division above is not reached and the level starts at 1.
    return std::exp(-(t - attack) / std::max(decay, 1e-4));
}

double adsr(double t, double length, double attack, double release)
{
    if (t < 0 || t > length) return 0;
    double v = 1;
    if (t < attack) v = t / attack;
    // When attack and release overlap in a short sound, the lower ramp wins. A release of 0 skips
    // this line, since length - t is not negative here.
    if (length - t < release) v = std::min(v, (length - t) / release);
    return v;
}

std::vector<float> pluck(double freq, double seconds, int rate, double brightness, Random& random)
{
    // The period is cut to whole samples, so the pitch is approximate: 22050 / 440 = 50.1 becomes
    // 50, which sounds at 441 Hz. At least two samples are needed for a neighbour to average with.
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
        // The two weights sum to 1: brightness 1 gives 1 and 0 (no smoothing), brightness 0 gives
        // 0.5 and 0.5, the quickest loss of high tones. The 0.996 makes the string die away in
        // either case.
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

void normaliseRms(std::vector<float>& samples, double rms)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    if (samples.empty() || sum <= 1e-12) return;
    const float k = float(rms / std::sqrt(sum / double(samples.size())));
    for (float& s : samples)
        s *= k;
}

void limit(std::vector<float>& samples, int channels, double ceiling, size_t attack, size_t release, bool circular)
{
    const size_t frames = samples.size() / size_t(channels);
    if (frames == 0) return;
    // The gain each frame needs on its own.
    std::vector<float> need(frames, 1.0f);
    bool any = false;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const float a = std::abs(samples[i * size_t(channels) + size_t(c)]);
            if (a > ceiling) {
                need[i] = std::min(need[i], float(ceiling / a));
                any = true;
            }
        }
    if (!any) return;
    // At most a quarter of the clip, so that an index past either end needs only one turn to come
    // back in range.
    const size_t a = std::min(attack, frames / 4);
    // Frame i of a window that may reach past either end (a < frames): in the loop, or none.
    auto wrap = [&](int64_t i) -> int64_t {
        if (i >= 0 && i < int64_t(frames)) return i;
        if (!circular) return -1;
        return i < 0 ? i + int64_t(frames) : i - int64_t(frames);
    };
    // The lowest need within `a` frames either side: the gain is down before a peak arrives.
    std::vector<float> low(frames, 1.0f);
    for (size_t j = 0; j < frames; ++j) {
        if (need[j] >= 1.0f) continue;
        for (int64_t i = int64_t(j) - int64_t(a); i <= int64_t(j) + int64_t(a); ++i)
            if (const int64_t w = wrap(i); w >= 0) low[size_t(w)] = std::min(low[size_t(w)], need[j]);
    }
    // The gain recovers slowly; a loop runs round twice so that its start follows its end.
    const float recover = float(std::exp(-1.0 / double(std::max<size_t>(release, 1))));
    float g = 1.0f;
    for (size_t pass = 0; pass < (circular ? 2u : 1u); ++pass)
        for (size_t i = 0; i < frames; ++i) {
            // The gain drops at once to what the frame needs, while the missing part, 1 - g,
            // shrinks by a constant factor per frame on the way back up.
            g = std::min(low[i], 1.0f - (1.0f - g) * recover);
            low[i] = g;
        }
    // Smoothed over the same frames: every frame's window holds a minimum that covered its own
    // need, so the average never lets it through.
    std::vector<float> padded(frames + 2 * a + 1);
    for (size_t i = 0; i < padded.size(); ++i) {
        const int64_t w = wrap(int64_t(i) - int64_t(a));
        padded[i] = w >= 0 ? low[size_t(w)] : 1.0f;
    }
    double sum = 0;
    for (size_t j = 0; j < 2 * a + 1; ++j)
        sum += padded[j];
    const double width = double(2 * a + 1);
    for (size_t i = 0; i < frames; ++i) {
        const float gain = float(sum / width);
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] *= gain;
        // Slides the window one frame on, adding the entry that comes in and taking off the one
        // that leaves, so the cost doesn't grow with `attack`.
        if (i + 2 * a + 1 < padded.size()) sum += padded[i + 2 * a + 1] - padded[i];
    }
}

void closeLoop(std::vector<float>& samples, size_t overlap, int channels)
{
    const size_t frames = samples.size() / size_t(channels);
    // A clip too short for the overlap is left as it is, at full length.
    if (overlap * 2 >= frames) return;
    const size_t keep = frames - overlap;
    for (size_t i = 0; i < overlap; ++i) {
        // At i = 0 the result is purely the tail's first frame, which followed the new last frame
        // in the original signal, so the wrap carries on without a step.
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
