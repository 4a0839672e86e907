// The recipes of the sound effects.
#include "Effects.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace dsp;

namespace
{

// What a recipe works with. It holds references, so the generator and the buffer must outlive it.
// Recipes add to `out` rather than assign, which lets layers stack up, and they share one
// generator, so adding, removing or reordering a draw changes what comes after it.
struct Context {
    int rate;
    double length;
    Random& random;
    std::vector<float>& out;

    size_t frames() const { return out.size(); }
    double time(size_t i) const { return double(i) / rate; }
};

using Recipe = std::function<void(Context&)>;

// Filtered noise whose cutoff falls from `from` to `to` Hz, with a decaying envelope.
void noiseBurst(Context& c, double from, double to, double decay, double gain, double resonance = 0.2)
{
    // A new filter per call starts from silence and keeps its state from frame to frame; making it
    // inside the loop would lose the filtering.
    Svf filter;
    for (size_t i = 0; i < c.frames(); ++i) {
        const double t = c.time(i), k = t / c.length;
        // The fall is even in octaves rather than in Hz: from 8000 to 2000, the cutoff halfway
        // through is 4000. Both ends must be above zero. A `to` above `from` makes the cutoff
        // rise, as "hyper" uses it.
        const double cutoff = from * std::pow(to / from, k);
        // Draws one noise value per frame, so the burst moves the shared generator on by the
        // length of the clip. Random choices made after it therefore depend on length and rate as
        // well as on the seed.
        c.out[i] +=
            float(gain * percussive(t, 0.002, decay) * filter.lowpass(c.random.noise(), cutoff, c.rate, resonance));
    }
}

// A sine that falls in pitch: the thump under explosions and hits.
void thump(Context& c, double from, double to, double decay, double gain)
{
    Osc osc;
    for (size_t i = 0; i < c.frames(); ++i) {
        const double t = c.time(i);
        // The part above `to` shrinks to 37% every 1/18 second: going from 120 to 35 Hz, the pitch
        // is about 66 Hz after 0.056 s. This speed is the same for short and long clips, unlike
        // the loudness decay, which the caller sets.
        const double freq = to + (from - to) * std::exp(-t * 18);
        c.out[i] += float(gain * percussive(t, 0.002, decay) * sine(osc.step(freq, c.rate)));
    }
}

// Inharmonic partials for metal, glass and bells.
void partials(Context& c, double base, int count, double spread, double decay, double gain, double at = 0)
{
    for (int p = 0; p < count; ++p) {
        // The random stretch is multiplied by p, so partial 0 sits exactly on `base`, though it
        // still uses up a draw. With base 1000, spread 0.5 and a draw of 1.0, partial 2 lands on
        // 2000 Hz.
        const double freq = base * (1 + p * spread * c.random.range(0.8, 1.3));
        // Higher partials die sooner: before the random factor, partial 5 has half the decay time
        // of partial 0.
        const double d = decay * c.random.range(0.5, 1.2) / (1 + p * 0.2);
        const double amp = gain / (1 + p * 0.6);
        Osc osc;
        // The start is rounded down to a frame, so the first `t` can be slightly below zero;
        // percussive gives 0 there. A start past the end of the clip adds nothing.
        for (size_t i = size_t(at * c.rate); i < c.frames(); ++i) {
            const double t = c.time(i) - at;
            c.out[i] += float(amp * percussive(t, 0.001, d) * sine(osc.step(freq, c.rate)));
        }
    }
}

// A tone sweeping from `from` to `to` Hz (exponentially) with FM sparkle.
void sweep(Context& c, double from, double to, double modRatio, double modDepth, double gain, double attack = 0.01)
{
    Osc carrier, modulator;
    for (size_t i = 0; i < c.frames(); ++i) {
        const double t = c.time(i), k = t / c.length;
        const double freq = from * std::pow(to / from, k);
        const double mod = sine(modulator.step(freq * modRatio, c.rate)) * modDepth;
        // Together with the step below, the phase moves by freq * (1 + mod) / rate, so a depth of
        // 0.3 swings the pitch by 30% either way. Depths above 1 run the phase backwards at times
        // and can leave it negative; sine repeats every whole turn, so that is fine for it, but
        // saw or square would not give their usual shape.
        carrier.phase += mod / c.rate * freq;
        // The last 30% of the clip is the release, so a sweep reaches its end pitch while fading
        // out.
        c.out[i] += float(gain * adsr(t, c.length, attack, c.length * 0.3) * sine(carrier.step(freq, c.rate)));
    }
}

// A voice: a buzzing source through two formant filters, with a pitch contour.
void voice(Context& c, double pitch, double endPitch, double f1, double f2, double gain, double vibrato)
{
    Osc source, lfo;
    Svf a, b;
    for (size_t i = 0; i < c.frames(); ++i) {
        const double t = c.time(i), k = t / c.length;
        // The pitch glides in a straight line in Hz, and the 6.5 Hz vibrato scales it: 0.04 means
        // 4% up and down at any pitch.
        const double freq = (pitch + (endPitch - pitch) * k) * (1 + vibrato * sine(lfo.step(6.5, c.rate)));
        const double s = saw(source.step(freq, c.rate)) + 0.15 * c.random.noise();
        // Both filters hear the same source but hold their own state, as their centres differ. The
        // first centre climbs by 30% over the clip while the second stays put: an f1 of 500 ends
        // near 650 Hz.
        const double v = a.bandpass(s, f1 * (1 + 0.3 * k), c.rate, 0.8) + 0.7 * b.bandpass(s, f2, c.rate, 0.8);
        c.out[i] += float(gain * adsr(t, c.length, 0.03, c.length * 0.35) * v);
    }
}

// A short arpeggio of sine blips.
void blips(Context& c, const std::vector<double>& notes, double each, double gain, bool squareWave = false)
{
    // Notes start `each` seconds apart, but each one rings on to the end of the clip under those
    // that follow. Notes that would start past the end are dropped without a message.
    for (size_t n = 0; n < notes.size(); ++n) {
        Osc osc;
        const size_t start = size_t(n * each * c.rate);
        for (size_t i = start; i < c.frames(); ++i) {
            const double t = c.time(i - start);
            const double ph = osc.step(notes[n], c.rate);
            // A full square has an RMS of 1 against 0.71 for a sine of the same peak; halved, it
            // is 0.5, so the two kinds of blip come out nearer in loudness.
            const double w = squareWave ? 0.5 * square(ph) : sine(ph);
            c.out[i] += float(gain * percussive(t, 0.003, each * 1.5) * w);
        }
    }
}

// Moves a pitch by `n` equal-tempered semitones, down when negative: 12 doubles it, and 7 above
// 440 is about 659 Hz.
double semis(double base, double n)
{
    return base * std::pow(2.0, n / 12.0);
}

// The table is built on the first call and kept. Its keys are the kinds that isEffectKind accepts.
// The gains inside a recipe matter only relative to each other, because synthesiseEffect rescales
// the finished sum to the kind's peak.
const std::map<std::string, Recipe>& recipes()
{
    static const std::map<std::string, Recipe> table = {
        {"silence", [](Context&) {}},
        {"click",
         [](Context& c) {
             noiseBurst(c, 9000, 3000, 0.006, 1);
             thump(c, 1800, 900, 0.01, 0.4);
         }},
        {"pop",
         [](Context& c) {
             thump(c, c.random.range(700, 1000), 200, 0.04, 1);
             noiseBurst(c, 5000, 1000, 0.01, 0.4);
         }},
        {"chime", [](Context& c) { partials(c, c.random.range(1200, 1500), 4, 1.5, 0.3, 0.6); }},
        {"boom",
         [](Context& c) {
             // Decays tied to the length keep the shape of the sound as the clip gets longer: with
             // 0.3 of the length, about 4% of the level is left at the end.
             noiseBurst(c, c.random.range(3000, 5000), 200, c.length * 0.3, 1);
             thump(c, 150, c.random.range(40, 60), c.length * 0.35, 0.9);
         }},
        {"bigboom",
         [](Context& c) {
             noiseBurst(c, 6000, 120, c.length * 0.35, 1, 0.1);
             thump(c, 120, 35, c.length * 0.4, 1);
             noiseBurst(c, 1200, 80, c.length * 0.5, 0.6, 0.5);
         }},
        {"metalboom",
         [](Context& c) {
             noiseBurst(c, 5000, 300, c.length * 0.25, 0.9);
             partials(c, c.random.range(180, 320), 7, 0.73, c.length * 0.3, 0.35);
             thump(c, 130, 45, c.length * 0.3, 0.7);
         }},
        {"underwater",
         [](Context& c) {
             noiseBurst(c, 900, 100, c.length * 0.35, 1, 0.6);
             thump(c, 90, 30, c.length * 0.45, 1);
             // Six bubbles at random times over the boom. Each one climbs in pitch as it fades:
             // from 500 Hz it has reached 660 Hz after 0.04 s, its decay time.
             for (int b = 0; b < 6; ++b) {
                 const double at = c.random.range(0.05, c.length * 0.6);
                 Osc osc;
                 const double f = c.random.range(300, 700);
                 for (size_t i = size_t(at * c.rate); i < c.frames(); ++i) {
                     const double t = c.time(i) - at;
                     c.out[i] += float(0.25 * percussive(t, 0.003, 0.04) * sine(osc.step(f * (1 + t * 8), c.rate)));
                 }
             }
         }},
        {"shatter",
         [](Context& c) {
             noiseBurst(c, 12000, 4000, c.length * 0.2, 0.6, 0.1);
             for (int k = 0; k < 8; ++k)
                 partials(c, c.random.range(2500, 6000), 3, 0.6, 0.08, 0.25, c.random.range(0, c.length * 0.5));
         }},
        {"featherpuff", [](Context& c) { noiseBurst(c, 3000, 600, c.length * 0.35, 0.8, 0.05); }},
        {"thud",
         [](Context& c) {
             thump(c, 220, 80, 0.06, 1);
             noiseBurst(c, 2000, 300, 0.03, 0.5);
         }},
        {"pluck",
         [](Context& c) {
             // Separate declarators are evaluated from left to right, so these two draws have a
             // fixed order. Written as two arguments of one call, their order would be up to the
             // compiler, and a seed could give another sound.
             const double freq = c.random.range(180, 420), brightness = c.random.range(0.2, 0.9);
             const std::vector<float> s = pluck(freq, c.length, c.rate, brightness, c.random);
             for (size_t i = 0; i < c.frames() && i < s.size(); ++i)
                 c.out[i] += s[i];
         }},
        {"squeal",
         [](Context& c) {
             const double p = c.random.range(500, 900), end = p * c.random.range(0.3, 0.6);
             const double f1 = c.random.range(700, 1100), f2 = c.random.range(1800, 2800);
             voice(c, p, end, f1, f2, 1, 0.04);
         }},
        {"crystal",
         [](Context& c) {
             partials(c, c.random.range(1800, 3200), 5, 0.9, 0.25, 0.6);
             noiseBurst(c, 12000, 6000, 0.01, 0.3);
         }},
        {"squish",
         [](Context& c) {
             Svf f;
             Osc lfo;
             const double wobble = c.random.range(12, 30);
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double t = c.time(i);
                 // The cutoff swings between 300 and 1500 Hz at first, and the swing shrinks with
                 // time: after 0.25 s the top is down to about 570 Hz. The 300 Hz floor stays.
                 const double cutoff = 300 + 1200 * (0.5 + 0.5 * sine(lfo.step(wobble, c.rate))) * std::exp(-t * 6);
                 c.out[i] +=
                     float(percussive(t, 0.005, c.length * 0.35) * f.lowpass(c.random.noise(), cutoff, c.rate, 0.7));
             }
         }},
        {"roar",
         [](Context& c) {
             const double p = c.random.range(70, 110), end = c.random.range(50, 80);
             voice(c, p, end, 500, 1100, 1, 0.08);
             noiseBurst(c, 1500, 400, c.length * 0.5, 0.3);
         }},
        {"groan", [](Context& c) { voice(c, c.random.range(120, 160), 50, 400, 900, 1, 0.05); }},
        {"breath",
         [](Context& c) {
             Svf f;
             for (size_t i = 0; i < c.frames(); ++i) {
                 // Over the clip `k` runs from 0 to 1, so the half sine below starts and ends at
                 // silence. It also moves the filter's centre from 600 Hz up to 1100 in the middle
                 // and back.
                 const double t = c.time(i), k = t / c.length;
                 c.out[i] +=
                     float(std::sin(PI * k) * f.bandpass(c.random.noise(), 600 + 500 * std::sin(PI * k), c.rate, 0.6));
             }
         }},
        {"ricochet",
         [](Context& c) {
             const double from = c.random.range(2500, 4000), to = c.random.range(600, 900);
             sweep(c, from, to, 1.41, 0.3, 0.8, 0.002);
             noiseBurst(c, 8000, 2000, 0.01, 0.5);
         }},
        {"rock",
         [](Context& c) {
             // Stones knocking: a few clicks of different weight, each stone its own pitch.
             const int knocks = 1 + int(c.random.next() * 3);
             // next() stays below 1, so there are one to three knocks.
             for (int k = 0; k < knocks; ++k) {
                 // The first knock starts the clip and uses no draw for its time; the others fall
                 // between 0.03 s and half of the length.
                 const double at = k == 0 ? 0 : c.random.range(0.03, c.length * 0.5);
                 const double pitch = c.random.range(120, 420), bright = c.random.range(1200, 5000);
                 Osc osc;
                 Svf f;
                 for (size_t i = size_t(at * c.rate); i < c.frames(); ++i) {
                     const double t = c.time(i) - at;
                     const double noise = 0.7 * f.lowpass(c.random.noise(), bright, c.rate, 0.4);
                     // Dividing by 1 + k makes later knocks weaker: full, a half, then a third.
                     c.out[i] += float(percussive(t, 0.001, 0.035) * (noise + sine(osc.step(pitch, c.rate))) / (1 + k));
                 }
             }
         }},
        {"crack",
         [](Context& c) {
             for (int k = 0; k < 5; ++k) {
                 const size_t at = size_t(c.random.range(0, c.length * 0.5) * c.rate);
                 // Each click is a flat 4 ms of noise, 88 frames at a rate of 22050, with no
                 // envelope, so its edges stay hard. Clicks that happen to overlap add up.
                 for (size_t i = at; i < c.frames() && i < at + size_t(0.004 * c.rate); ++i)
                     c.out[i] += float(c.random.noise() * 0.8);
             }
             noiseBurst(c, 4000, 800, 0.05, 0.4);
         }},
        {"clang",
         [](Context& c) {
             partials(c, c.random.range(400, 900), 6, 0.83, c.length * 0.35, 0.7);
             noiseBurst(c, 9000, 3000, 0.01, 0.5);
         }},
        {"munch",
         [](Context& c) {
             const int bites = 2 + int(c.random.next() * 3);
             for (int b = 0; b < bites; ++b) {
                 Svf f;
                 // Two to four bites, evenly spaced: three bites in 0.6 s start at 0, 0.2 and 0.4
                 // s. Each has a new filter, so it carries nothing over from the bite before.
                 const size_t at = size_t(b * c.length / bites * c.rate);
                 for (size_t i = at; i < c.frames(); ++i)
                     c.out[i] += float(percussive(c.time(i - at), 0.004, 0.03) *
                                       f.lowpass(c.random.noise(), 1600, c.rate, 0.5));
             }
         }},
        {"glop",
         [](Context& c) { sweep(c, c.random.range(150, 250), c.random.range(500, 800), 0.5, 0.4, 0.9, 0.005); }},
        {"drop", [](Context& c) { sweep(c, 900, 250, 0.5, 0.1, 0.7, 0.005); }},
        {"engine",
         [](Context& c) {
             Osc a, b, lfo;
             Svf f;
             const double base = c.random.range(45, 110);
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double wob = 1 + 0.05 * sine(lfo.step(4, c.rate));
                 // Only the saw follows the wobble; the square holds steady at 1.51 times the
                 // base, slightly off a plain 3:2 ratio, so the two drift against each other
                 // instead of locking into one fixed waveform.
                 const double s = saw(a.step(base * wob, c.rate)) + 0.6 * square(b.step(base * 1.51, c.rate));
                 c.out[i] += float(f.lowpass(s + 0.3 * c.random.noise(), 500 + 300 * wob, c.rate, 0.4));
             }
         }},
        {"beamloop",
         [](Context& c) {
             Osc a, b, lfo;
             const double base = c.random.range(90, 240);
             // There is no envelope here, so the level holds from start to end. A fade inside the
             // recipe would be heard as a pulse on each turn when the clip is played as a loop.
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double l = sine(lfo.step(8, c.rate));
                 const double buzz = 0.6 * saw(a.step(base * (1 + 0.02 * l), c.rate));
                 c.out[i] += float(buzz + 0.4 * sine(b.step(base * 2.01, c.rate)) + 0.15 * c.random.noise());
             }
         }},
        {"gunloop",
         [](Context& c) {
             const double period = c.random.range(0.05, 0.08);
             // The period, 0.05 to 0.08 s, gives 12 to 20 shots a second and must stay above zero
             // for this loop to end. The inner loop stops where the next shot begins, so shots
             // don't overlap.
             for (double at = 0; at < c.length; at += period) {
                 Svf f;
                 for (size_t i = size_t(at * c.rate); i < c.frames() && i < size_t((at + period) * c.rate); ++i)
                     c.out[i] += float(percussive(c.time(i) - at, 0.001, 0.015) *
                                       f.lowpass(c.random.noise(), 3500, c.rate, 0.3));
             }
         }},
        {"zap",
         [](Context& c) {
             const double from = c.random.range(1800, 3200), to = c.random.range(120, 300);
             const double ratio = c.random.range(1.5, 3.5), depth = c.random.range(1, 4);
             sweep(c, from, to, ratio, depth, 0.9, 0.002);
         }},
        {"charge", [](Context& c) { sweep(c, 200, 1600, 2, 1.5, 0.8, 0.05); }},
        {"squeak",
         [](Context& c) {
             const double from = c.random.range(900, 1300), to = c.random.range(1400, 2000);
             voice(c, from, to, 1500, 3000, 1, 0.1);
         }},
        {"sweep",
         [](Context& c) {
             const double from = c.random.range(200, 400), to = c.random.range(600, 1200);
             sweep(c, from, to, 1.5, 2, 0.8, 0.02);
         }},
        {"grunt",
         [](Context& c) {
             const double from = c.random.range(110, 150), to = c.random.range(90, 120), f1 = c.random.range(500, 700);
             voice(c, from, to, f1, 1200, 1, 0.03);
         }},
        {"whoosh",
         [](Context& c) {
             Svf f;
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double t = c.time(i), k = t / c.length;
                 // The centre of the band climbs steadily from 400 to 3900 Hz while the half sine
                 // swells and dies.
                 c.out[i] += float(std::sin(PI * k) * f.bandpass(c.random.noise(), 400 + 3500 * k, c.rate, 0.7));
             }
         }},
        {"cannon",
         [](Context& c) {
             thump(c, 200, 45, c.length * 0.3, 1);
             noiseBurst(c, 4000, 300, c.length * 0.2, 0.7);
         }},
        {"spawn",
         [](Context& c) {
             sweep(c, 120, 700, 0.5, 3, 0.7, 0.05);
             noiseBurst(c, 2000, 500, 0.2, 0.3, 0.6);
         }},
        {"rustle",
         [](Context& c) {
             Svf f;
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double t = c.time(i);
                 // The flutter turns at 90 radians a second, about 14 times. Adding a new draw of
                 // up to 1 radian in each frame roughens it into a crackle. This draw comes before
                 // the noise draw of the same frame, and swapping them would change the sound for
                 // a given seed.
                 const double flutter = 0.5 + 0.5 * std::sin(t * 90 + c.random.next());
                 const double hiss = f.highpass(c.random.noise(), 2500, c.rate, 0.2);
                 c.out[i] += float(percussive(t, 0.01, c.length * 0.4) * flutter * hiss);
             }
         }},
        {"pickup",
         [](Context& c) {
             const double root = c.random.range(600, 900);
             // Gives 0, 1 or 2, one for each row of the table below. A new row needs both the
             // array size and this factor raised, or it will not be picked.
             const int pick = int(c.random.next() * 3);
             const std::vector<double> steps[3] = {{0, 4, 7, 12}, {0, 7, 12, 16}, {0, 5, 9, 14}};
             std::vector<double> notes;
             for (double s : steps[pick])
                 notes.push_back(semis(root, s));
             // The four notes start at 0, 1/5, 2/5 and 3/5 of the clip, which leaves the last one
             // two fifths of the length to ring.
             blips(c, notes, c.length / 5, 0.6);
         }},
        {"spit",
         [](Context& c) {
             noiseBurst(c, 6000, 1500, 0.05, 0.8, 0.4);
             sweep(c, 500, 1200, 1, 0.5, 0.4, 0.002);
         }},
        {"spinup", [](Context& c) { sweep(c, 80, 900, 3, 1, 0.7, 0.02); }},
        {"spindown", [](Context& c) { sweep(c, 900, 80, 3, 1, 0.7, 0.01); }},
        {"install",
         [](Context& c) {
             // The second note starts at a fixed 0.12 s, so a clip shorter than that holds just
             // the first.
             blips(c, {semis(440, 0), semis(440, 7)}, 0.12, 0.5, true);
             thump(c, 300, 120, 0.05, 0.6);
         }},
        {"shot",
         [](Context& c) {
             // The end is a share of the drawn start, so the pitch falls whatever the draws are: a
             // start of 1000 Hz ends between 200 and 500.
             const double pitch = c.random.range(300, 1600), end = pitch * c.random.range(0.2, 0.5);
             const double ratio = c.random.range(0.5, 3), depth = c.random.range(0.2, 3);
             sweep(c, pitch, end, ratio, depth, 0.7, 0.001);
             const double bright = c.random.range(3000, 9000), level = c.random.range(0.2, 0.8);
             noiseBurst(c, bright, 500, c.length * 0.3, level);
         }},
        {"gunshot",
         [](Context& c) {
             // A crack of bright noise over a short low punch; each gun its own weight.
             const double bright = c.random.range(4000, 9000), punch = c.random.range(90, 180);
             noiseBurst(c, bright, 800, c.length * 0.2, 1, 0.2);
             thump(c, punch * 2, punch, c.length * 0.25, 0.8);
         }},
        {"laser",
         [](Context& c) {
             const double from = c.random.range(1500, 2500);
             sweep(c, from, from * 0.25, 0.5, 0.6, 0.9, 0.002);
             sweep(c, from * 1.5, from * 0.4, 1, 0.2, 0.4, 0.002);
         }},
        {"blade",
         [](Context& c) {
             // A swish into a ringing edge.
             Svf f;
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double t = c.time(i), k = t / c.length;
                 // The swish fills the first third of the clip and peaks near k = 1/6. From there
                 // on min() holds the sine at half a turn, which is zero to within rounding;
                 // without it the noise would swell again.
                 c.out[i] += float(0.6 * std::sin(PI * std::min(1.0, k * 3)) * (1 - k) *
                                   f.bandpass(c.random.noise(), 1500 + 5000 * k, c.rate, 0.6));
             }
             // The ring starts at 15% of the length, close to the loudest point of the swish.
             partials(c, c.random.range(2500, 3500), 4, 0.37, c.length * 0.4, 0.35, c.length * 0.15);
         }},
        {"flame",
         [](Context& c) {
             Svf low, high;
             Osc lfo;
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double flicker = 0.7 + 0.3 * sine(lfo.step(9, c.rate));
                 // Roar and hiss take separate noise draws, two per frame, so they don't move
                 // together. Below, the flicker scales only the roar; the hiss stays even.
                 const double roar = low.lowpass(c.random.noise(), 700, c.rate, 0.3);
                 const double hiss = high.highpass(c.random.noise(), 4000, c.rate, 0.1);
                 c.out[i] += float(adsr(c.time(i), c.length, 0.03, 0.05) * (flicker * roar * 2 + 0.2 * hiss));
             }
         }},
        {"bubbles",
         [](Context& c) {
             // The gap is drawn anew after each bubble and is at least 0.05 s, so the loop ends. A
             // bubble lasts up to 0.1 s, so it may overlap the next.
             for (double at = 0; at < c.length; at += c.random.range(0.05, 0.15)) {
                 Osc osc;
                 const double f = c.random.range(250, 600);
                 for (size_t i = size_t(at * c.rate); i < c.frames() && i < size_t((at + 0.1) * c.rate); ++i) {
                     const double t = c.time(i) - at;
                     c.out[i] += float(0.5 * percussive(t, 0.004, 0.03) * sine(osc.step(f * (1 + t * 10), c.rate)));
                 }
             }
         }},
        {"mine",
         [](Context& c) {
             // Falls from 330 Hz through about 247 to 165, an octave below the start, at steps of
             // 0.15 s.
             blips(c, {semis(330, 0), semis(330, -5), semis(330, -12)}, 0.15, 0.6, true);
             thump(c, 100, 40, 0.3, 0.6);
         }},
        {"vanish", [](Context& c) { sweep(c, 1400, 150, 5, 2, 0.7, 0.01); }},
        {"appear", [](Context& c) { sweep(c, 150, 1400, 5, 2, 0.7, 0.1); }},
        {"beep", [](Context& c) { blips(c, {c.random.range(800, 1800)}, c.length * 0.6, 0.6, c.random.next() < 0.5); }},
        {"overheat",
         [](Context& c) {
             Osc osc;
             for (size_t i = 0; i < c.frames(); ++i) {
                 const double t = c.time(i);
                 // On for 0.07 s of every 0.12 s. The oscillator below is stepped in the gaps too,
                 // so its phase keeps running through them.
                 const double on = std::fmod(t, 0.12) < 0.07 ? 1 : 0;
                 c.out[i] += float(0.5 * on * square(osc.step(1100, c.rate)));
             }
         }},
        {"hyper",
         [](Context& c) {
             sweep(c, 60, 500, 2.01, 2, 0.8, 0.4);
             noiseBurst(c, 800, 3000, c.length, 0.2);
         }},
        {"hyperstop", [](Context& c) { sweep(c, 500, 60, 2.01, 2, 0.8, 0.01); }},
        {"thunder",
         [](Context& c) {
             noiseBurst(c, 2500, 80, c.length * 0.35, 1, 0.3);
             // All four thumps begin at the start of the clip. They differ only in how long they
             // last, so together they make a tail that thins out unevenly.
             for (int k = 0; k < 4; ++k)
                 thump(c, 80, 30, c.length * c.random.range(0.1, 0.3), 0.3);
         }},
        {"skid",
         [](Context& c) {
             voice(c, 700, 500, 1500, 3200, 0.6, 0.01);
             noiseBurst(c, 5000, 3000, c.length, 0.3);
         }},
        {"rumble",
         [](Context& c) {
             Svf f;
             for (size_t i = 0; i < c.frames(); ++i)
                 c.out[i] += float(f.lowpass(c.random.noise(), 120, c.rate, 0.5) * 3);
         }},
        {"whistle", [](Context& c) { sweep(c, 2200, 900, 0.01, 0, 0.7, 0.03); }},
    };
    return table;
}

// The peak each kind comes out at: bangs above the small sounds of play, and the sounds heard
// again and again (shots, engines, beams) lowest. Many at once the audio library turns down
// together.
constexpr double DEFAULT_PEAK = 0.5;

double peakOf(const std::string& kind)
{
    static const std::map<std::string, double> peaks = {
        {"bigboom", 0.7},  {"thunder", 0.7},      {"metalboom", 0.65}, {"underwater", 0.65}, {"boom", 0.6},
        {"cannon", 0.55},  {"shatter", 0.55},     {"roar", 0.55},      {"pickup", 0.55},     {"chime", 0.55},
        {"hyper", 0.55},   {"hyperstop", 0.55},   {"shot", 0.45},      {"gunshot", 0.45},    {"laser", 0.45},
        {"zap", 0.4},      {"glop", 0.45},        {"blade", 0.45},     {"whoosh", 0.45},     {"spit", 0.45},
        {"bubbles", 0.45}, {"featherpuff", 0.45}, {"overheat", 0.45},  {"engine", 0.4},      {"beamloop", 0.4},
        {"gunloop", 0.4},  {"flame", 0.4},        {"breath", 0.4},     {"rustle", 0.4},
    };
    auto it = peaks.find(kind);
    // A kind without an entry comes out at the default, so a new recipe works without being added
    // here.
    return it == peaks.end() ? DEFAULT_PEAK : it->second;
}

} // namespace

bool isEffectKind(const std::string& kind)
{
    return recipes().count(kind) != 0;
}

// Looks up the recipe, runs it on a zeroed mono buffer, then closes the loop or fades the end, and
// scales last. An unknown kind or a length outside 0 to 60 seconds gives an empty vector, so
// callers must check for that.
std::vector<float> synthesiseEffect(const std::string& kind, double length, uint32_t seed, int rate, bool loop)
{
    auto it = recipes().find(kind);
    // Written as a negated range so that a length that is not a number is turned down as well.
    if (it == recipes().end() || !(length > 0 && length < 60)) return {};
    // Loops are made longer by the crossfade that closes them.
    const double overlap = loop ? std::min(0.1, length * 0.25) : 0.0;
    // A loop of 1 s is rendered as 1.1 s and one of 0.2 s as 0.25 s. The overlap is at most a
    // fifth of the buffer, well under the half at which closeLoop would leave the clip uncut.
    std::vector<float> out(size_t((length + overlap) * rate), 0.0f);
    Random random(seed);
    // The recipe sees the length with the overlap included, so its envelopes and sweeps run over
    // the whole buffer rather than over the part that is kept.
    Context context{rate, length + overlap, random, out};
    it->second(context);
    if (loop) {
        closeLoop(out, size_t(overlap * rate), 1);
    } else {
        // A short fade at the end so nothing clicks off.
        const size_t fade = std::min(out.size(), size_t(0.005 * rate));
        // Counts back from the end: the last sample is multiplied by 0 and the gain rises towards
        // 1 over 5 ms, or over the whole clip if that is shorter.
        for (size_t i = 0; i < fade; ++i)
            out[out.size() - 1 - i] *= float(i) / float(fade);
    }
    // Scaling comes last because layers can add up past full scale and because the crossfade or
    // fade may have changed the loudest sample.
    if (kind != "silence") normalise(out, peakOf(kind));
    return out;
}
