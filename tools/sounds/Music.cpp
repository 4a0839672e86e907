// The music sequencer: plays a piece's arrangement bar by bar with the band of its mood, then
// brings it to the level every piece shares.
#include "Music.h"

#include "Dsp.h"
#include "MusicForm.h"

#include <algorithm>
#include <cmath>

using namespace dsp;
using music::Bar;
using music::Beat;
using music::Lead;
using music::Mood;
using music::Variation;

namespace
{

// Every piece comes out at this loudness (RMS of all samples) with its peaks held below the
// ceiling, so that the pieces match each other and leave the sound effects their headroom.
constexpr double MUSIC_RMS = 0.135;
constexpr double MUSIC_CEILING = 0.42;
// The limiter's attack and release, in seconds.
constexpr double LIMIT_ATTACK = 0.002;
constexpr double LIMIT_RELEASE = 0.08;

// Equal temperament from MIDI note 69 at 440 Hz: twelve semitones double the frequency, so note 57
// gives 440 * 2^-1 = 220 Hz.
double noteFreq(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Keeps a reference to the buffer, not a copy, so the vector must outlive the mixer and must not
// be resized while notes are still being added.
struct Mixer {
    int rate;
    std::vector<float>& out; // stereo, may run past the piece's end into the tail
    // Adds to what is already there, so overlapping notes sum. Pan runs from -1 (left) to 1
    // (right); 0.5 puts a quarter of the value on the left and three quarters on the right.
    void add(size_t frame, double value, double pan)
    {
        // Releases and drum tails can reach beyond the buffer; those frames are dropped, so
        // callers need not trim their notes.
        if ((frame + 1) * 2 > out.size()) return;
        out[frame * 2] += float(value * (1 - pan) * 0.5);
        out[frame * 2 + 1] += float(value * (1 + pan) * 0.5);
    }
};

// One note of an instrument: `seconds` long (plus its release) from `start`.
void playNote(Mixer& m, Lead kind, double midi, double start, double seconds, double level, double pan, Random& random)
{
    const double freq = noteFreq(midi), release = kind == Lead::Choir ? 0.5 : 0.12;
    const size_t first = size_t(start * m.rate), count = size_t((seconds + release) * m.rate);
    Osc a, b, vib;
    Svf filter;
    // One draw per note whatever the instrument, though only Saw and Choir use the result. The
    // generator is shared with the drums' noise, so skipping the draw for the others would change
    // the sounds that follow.
    const double detune = 1.004 + 0.002 * random.next();
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / m.rate;
        // A 10 ms ramp in and, once `seconds` has passed, a straight line down to zero over the
        // release, so the note neither starts nor stops with a click.
        double env = t < 0.01 ? t / 0.01 : 1.0;
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        // Vibrato of 0.6 percent at 5.5 Hz. Its depth grows over the first third of a second, so
        // short notes stay nearly straight.
        const double v = 1 + 0.006 * sine(vib.step(5.5, m.rate)) * std::min(1.0, t * 3);
        double s = 0;
        switch (kind) {
        case Lead::Square:
            s = 0.5 * square(a.step(freq * v, m.rate), 0.3 + 0.1 * std::sin(t * 3));
            break;
        case Lead::Saw:
            // Two saws slightly apart in pitch, under a cutoff that falls from 3800 Hz towards 800
            // Hz: a bright start that darkens as the note is held.
            s = filter.lowpass(0.5 * (saw(a.step(freq * v, m.rate)) + saw(b.step(freq * v * detune, m.rate))),
                               800 + 3000 * std::exp(-t * 4), m.rate, 0.3);
            break;
        case Lead::Sine:
            s = sine(a.step(freq * v, m.rate)) * std::exp(-t * 0.8);
            break;
        case Lead::Choir: {
            const double buzz = saw(a.step(freq * v, m.rate)) + saw(b.step(freq * v * detune, m.rate));
            s = 0.8 * filter.bandpass(buzz, 700 + 200 * std::sin(t * 2), m.rate, 0.6);
            // A slower swell of 150 ms on top of the common 10 ms ramp, so voices fade in instead
            // of being struck.
            env *= std::min(1.0, t / 0.15);
            break;
        }
        case Lead::None:
            break;
        }
        m.add(first + i, s * env * level, pan);
    }
}

// A single saw in the centre, its cutoff falling quickly from 1200 Hz towards 300 Hz for a plucked
// start. The 50 ms release comes after `seconds`, so the caller shortens notes to leave a gap
// between them.
void bassNote(Mixer& m, double midi, double start, double seconds, double level)
{
    const double freq = noteFreq(midi);
    Osc a;
    Svf f;
    const size_t first = size_t(start * m.rate), count = size_t((seconds + 0.05) * m.rate);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / m.rate;
        const double env = std::min(1.0, t / 0.005) * (t > seconds ? std::max(0.0, 1 - (t - seconds) / 0.05) : 1.0);
        const double s = f.lowpass(saw(a.step(freq, m.rate)), 300 + 900 * std::exp(-t * 10), m.rate, 0.5);
        m.add(first + i, s * env * level, 0);
    }
}

// Gives each chord note its own pair of detuned saws and places the notes left and right in turn.
// The 0.3 s release runs into the next bar while that bar's chord takes 0.2 s to rise, so
// consecutive chords overlap without a hole.
void padChord(Mixer& m, const std::vector<double>& notes, double start, double seconds, double level)
{
    for (size_t n = 0; n < notes.size(); ++n) {
        Osc a, b;
        Svf f;
        const double freq = noteFreq(notes[n]);
        const size_t first = size_t(start * m.rate), count = size_t((seconds + 0.3) * m.rate);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / m.rate;
            const double env = std::min(1.0, t / 0.2) * (t > seconds ? std::max(0.0, 1 - (t - seconds) / 0.3) : 1.0);
            const double s = f.lowpass(saw(a.step(freq, m.rate)) + saw(b.step(freq * 1.007, m.rate)), 900, m.rate, 0.1);
            m.add(first + i, s * env * level * 0.25, n % 2 ? 0.5 : -0.5);
        }
    }
}

enum Drum { KICK, SNARE, HAT, CRASH, TOM };

// Only TOM reads `pitch`: it starts at 1.6 times that frequency and falls to it. A caller that
// plays a tom has to pass one, since the default of 0 leaves the oscillator standing still.
void drum(Mixer& m, Drum kind, double start, double level, Random& random, double pitch = 0)
{
    // Indexed by the Drum value, so the order must match the enum: kick, snare, hat, crash, tom.
    const double lengths[] = {0.25, 0.18, 0.05, 1.2, 0.2};
    const size_t first = size_t(start * m.rate), count = size_t(lengths[kind] * m.rate);
    Osc osc;
    Svf f;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / m.rate;
        double s = 0;
        switch (kind) {
        case KICK:
            // The pitch drops from 165 Hz towards 45 Hz within a fraction of a second, which makes
            // the thump.
            s = sine(osc.step(45 + 120 * std::exp(-t * 35), m.rate)) * std::exp(-t * 12);
            break;
        case SNARE:
            s = (0.6 * random.noise() + 0.4 * sine(osc.step(190, m.rate))) * std::exp(-t * 20);
            break;
        case HAT:
            s = f.highpass(random.noise(), 7000, m.rate, 0.1) * std::exp(-t * 60);
            break;
        case CRASH:
            s = f.highpass(random.noise(), 4500, m.rate, 0.2) * std::exp(-t * 3.5);
            break;
        case TOM:
            s = sine(osc.step(pitch * (1 + 0.6 * std::exp(-t * 30)), m.rate)) * std::exp(-t * 14);
            break;
        }
        m.add(first + i, s * level, kind == HAT ? 0.3 : kind == CRASH ? -0.3 : 0);
    }
}

// The piece's tunes: eight eighth-note steps (scale degrees above the chord's root) with the
// steps that start a note.
struct Motif {
    int steps[8];
    bool onsets[8];
};

Motif makeMotif(Random& random)
{
    // Steps come out between -1 and 3, from one below the chord's root to three above. The first
    // onset is forced without a draw, so a motif takes eight draws for the steps and seven for the
    // onsets.
    Motif m{};
    for (int& s : m.steps)
        s = int(random.next() * 5) - 1;
    for (int s = 0; s < 8; ++s)
        m.onsets[s] = s == 0 || random.next() < 0.75;
    return m;
}

struct Note {
    int slot;   // eighth of the bar it starts on
    int length; // in eighths
    int step;
};

// The notes the lead plays in a bar: the motif varied.
std::vector<Note> melody(const Motif& motif, Variation variation)
{
    std::vector<Note> notes;
    // Turns the steps from `from` up to `to` into notes, with `stepOf` and `onsetAt` deciding what
    // is read. A note lasts until the next onset but at most two eighths, so with onsets at 0 and
    // 3 the first note fills slots 0 and 1 and slot 2 is a rest.
    auto plain = [&](int from, int to, auto&& stepOf, auto&& onsetAt, int shift) {
        for (int s = from; s < to; ++s) {
            if (!onsetAt(s) || s + shift >= 8) continue;
            int length = 1;
            while (s + length < to && length < 2 && !onsetAt(s + length))
                ++length;
            // The length is cut at the bar's end: shifted by one, a two-eighth note from step 6
            // starts at slot 7 and keeps only one eighth.
            notes.push_back({s + shift, std::min(length, 8 - s - shift), stepOf(s)});
        }
    };
    auto onset = [&](int s) { return motif.onsets[s]; };
    auto step = [&](int s) { return motif.steps[s]; };
    switch (variation) {
    case Variation::Plain:
        plain(0, 8, step, onset, 0);
        break;
    // Steps 0, 3 and 6 rise by two scale degrees; the rhythm stays the same.
    case Variation::Answer:
        plain(
            0, 8, [&](int s) { return motif.steps[s] + (s % 3 == 0 ? 2 : 0); }, onset, 0);
        break;
    // Mirrors the tune around degree 1: -1 becomes 3 and 3 becomes -1, so the range stays that of
    // the motif.
    case Variation::Inverted:
        plain(
            0, 8, [&](int s) { return 2 - motif.steps[s]; }, onset, 0);
        break;
    // The rhythm is read backwards too. Slot 0 is forced to start a note because the motif's last
    // step may have no onset.
    case Variation::Backwards:
        plain(
            0, 8, [&](int s) { return motif.steps[7 - s]; }, [&](int s) { return s == 0 || motif.onsets[7 - s]; }, 0);
        break;
    // The whole tune starts an eighth later; a note on step 7 would fall into the next bar and is
    // left out.
    case Variation::Late:
        plain(0, 8, step, onset, 1);
        break;
    case Variation::Long:
        for (int s = 0; s < 4; ++s)
            notes.push_back({s * 2, 2, motif.steps[s]});
        break;
    // Half a bar of the motif, then the chord's root held for the other half. Stopping at step 4
    // also ends the earlier notes there, so they don't overlap the held one.
    case Variation::Cadence:
        plain(0, 4, step, onset, 0);
        notes.push_back({4, 4, 0});
        break;
    }
    return notes;
}

} // namespace

bool isMusicMood(const std::string& mood)
{
    return music::findMood(mood) != nullptr;
}

std::vector<float> composeMusic(const MusicPiece& piece, int rate)
{
    const Mood* found = music::findMood(piece.mood);
    // Written as a negated range so that a tempo that is not a number is refused as well.
    if (!found || piece.bars < 1 || piece.bars > MusicPiece::MAX_BARS || !(piece.tempo >= 40 && piece.tempo <= 240))
        return {};
    const Mood& mood = *found;
    // At tempo 120 a beat is 0.5 s and a bar 2 s, so 8 bars last 16 s and the buffer holds 18 s
    // with the tail.
    const double beat = 60.0 / piece.tempo, bar = 4 * beat;
    const double length = piece.bars * bar, tail = 2.0;
    std::vector<float> out(size_t((length + tail) * rate) * 2, 0.0f);
    Mixer m{rate, out};
    // One generator feeds the motifs, the arrangement and the playing, in that order. An added or
    // moved draw changes everything drawn after it, and so the piece a seed gives.
    Random random(piece.seed);
    // The division rounds down for negative degrees too, which keeps the index inside the scale.
    // With seven notes, -1 is octave -1 and index 6, so MINOR gives 10 - 12 = -2; degree 8 is
    // octave 1 and index 1, giving 2 + 12 = 14.
    auto degree = [&](int d) { // scale degree (any integer) to semitones above the root
        const int n = int(mood.scale.size());
        const int octave = (d >= 0 ? d / n : -((-d + n - 1) / n));
        return mood.scale[size_t(d - octave * n)] + 12 * octave;
    };
    // Three tunes: the first theme's, the second's and the third's.
    const Motif motifs[3] = {makeMotif(random), makeMotif(random), makeMotif(random)};
    const std::vector<Bar> bars = music::arrange(mood, piece.bars, piece.loop, random);
    for (size_t index = 0; index < bars.size(); ++index) {
        const Bar& b = bars[index];
        const double at = double(index) * bar;
        const int root = mood.root + b.key;
        // Every other scale degree from the chord's root. With root 57 in MINOR, chord 5 uses
        // degrees 5, 7 and 9, which are 8, 12 and 15 semitones, so notes 65, 69 and 72.
        const std::vector<double> triad = {double(root + degree(b.chord)), double(root + degree(b.chord + 2)),
                                           double(root + degree(b.chord + 4))};
        if (b.pad) {
            // The same chord voiced another way: a note of it moved up or down an octave.
            std::vector<double> voiced = triad;
            if (b.padVoicing == 1) voiced = {triad[1], triad[2], triad[0] + 12};
            if (b.padVoicing == 2) voiced = {triad[2] - 12, triad[0], triad[1]};
            padChord(m, voiced, at, bar, mood.pad * b.padLevel);
        }
        if (b.bass) {
            // Slot and length count eighths, `note` picks one of the triad's three notes, and
            // `octave` is an offset in semitones.
            struct BassStep {
                int slot, length, note, octave;
            };
            static const std::vector<BassStep> STYLES[3] = {
                {{0, 2, 0, -24}, {2, 2, 0, -24}, {4, 2, 0, -24}, {6, 2, 0, -24}},
                {{0, 1, 0, -24},
                 {1, 1, 0, -12},
                 {2, 1, 0, -24},
                 {3, 1, 0, -12},
                 {4, 1, 0, -24},
                 {5, 1, 0, -12},
                 {6, 1, 0, -24},
                 {7, 1, 0, -12}},
                {{0, 3, 0, -24}, {3, 1, 0, -24}, {4, 2, 2, -24}, {6, 2, 0, -12}},
            };
            for (const BassStep& s : STYLES[b.bassStyle])
                bassNote(m, triad[size_t(s.note)] + s.octave, at + s.slot * beat / 2, s.length * beat / 2 * 0.8, 0.35);
        }
        if (b.arpRate > 0) {
            static const int ORDERS[4][4] = {{0, 1, 2, 0}, {2, 1, 0, 2}, {0, 1, 2, 1}, {0, 2, 1, 2}};
            const int notes = 4 * b.arpRate;
            for (int s = 0; s < notes; ++s) {
                // Styles 0 and 1 repeat after three notes, so at two or four notes a beat the
                // pattern drifts against the beat; styles 2 and 3 repeat after four.
                const int which = b.arpStyle < 2 ? ORDERS[b.arpStyle][s % 3] : ORDERS[b.arpStyle][s % 4];
                playNote(m, Lead::Sine, triad[size_t(which)] + 12, at + s * beat / b.arpRate, beat / b.arpRate * 0.7,
                         0.12, s % 2 ? 0.6 : -0.6, random);
            }
        }
        // A motif of -1 marks a bar in which the lead rests, and it must not reach the index into
        // `motifs`.
        if (mood.lead != Lead::None && b.motif >= 0) {
            const int top = root + 12 + 12 * b.leadOctave;
            if (mood.lead == Lead::Choir) {
                // Two long notes a bar, from steps 0 and 4, each nearly a bar long so that they
                // overlap. Onsets and the bar's variation play no part here.
                for (int s = 0; s < 8; s += 4)
                    playNote(m, Lead::Choir, top + degree(b.chord + motifs[b.motif].steps[s]), at + s * beat / 2,
                             bar * 0.95, 0.22, 0.1, random);
            } else {
                for (const Note& n : melody(motifs[b.motif], b.variation)) {
                    // Notes on the off-beat eighths come late by a share of an eighth: a swing of
                    // 0.15 at tempo 120 delays them by 37.5 ms.
                    const double swing = (n.slot % 2) ? mood.swing * beat / 2 : 0;
                    playNote(m, mood.lead, top + degree(b.chord + n.step), at + n.slot * beat / 2 + swing,
                             n.length * beat / 2 * 0.85, 0.22, 0.1, random);
                }
            }
        }
        if (b.crash) drum(m, CRASH, at, 0.25, random);
        for (int s = 0; s < 8 && b.beat != Beat::None; ++s) {
            const double t = at + s * beat / 2;
            // Slots 6 and 7 are the bar's last beat, which the toms below take over.
            if (b.fill && s >= 6) continue;
            switch (b.beat) {
            case Beat::Sparse:
                if (s == 0) drum(m, KICK, t, 0.6, random);
                if (s % 2 == 0) drum(m, HAT, t, 0.12, random);
                break;
            case Beat::Roll: {
                // Runs from 0 towards 1 over the whole section, not the bar: in bar 2 of 4 at slot
                // 4 it is 2.5 / 4 = 0.625. Halfway through, the extra strokes below double the
                // roll to sixteenths.
                const double rise = (b.index + s / 8.0) / b.length;
                if (s % 4 == 0) drum(m, KICK, t, 0.7, random);
                drum(m, SNARE, t, 0.12 + 0.3 * rise, random);
                if (b.index * 2 >= b.length) drum(m, SNARE, t + beat / 4, 0.1 + 0.3 * rise, random);
                break;
            }
            case Beat::Groove:
            case Beat::Busy:
                // Level 3 is a half-time beat, with one kick and one snare a bar. Otherwise the
                // snare falls on beats two and four, with the kick on beats one and three, or on
                // all four beats at level 2.
                if (mood.drums == 3) {
                    if (s == 0) drum(m, KICK, t, 0.7, random);
                    if (s == 4) drum(m, SNARE, t, 0.4, random);
                } else {
                    if (s % 4 == 0 || (mood.drums == 2 && s % 2 == 0)) drum(m, KICK, t, 0.8, random);
                    if (s == 2 || s == 6) drum(m, SNARE, t, 0.45, random);
                }
                drum(m, HAT, t, 0.18, random);
                if (b.beat == Beat::Busy) {
                    drum(m, HAT, t + beat / 4, 0.1, random);
                    if (s == 5) drum(m, KICK, t, 0.55, random);
                }
                break;
            case Beat::None:
                break;
            }
        }
        if (b.fill) {
            // Toms down the bar's last beat.
            const double pitches[] = {220, 180, 150, 120};
            for (int k = 0; k < 4; ++k)
                drum(m, TOM, at + 3 * beat + k * beat / 4, 0.5, random, pitches[k]);
        }
    }
    const size_t end = size_t(length * rate) * 2;
    if (piece.loop) {
        // What rings past the end continues at the start, so the loop is seamless.
        for (size_t i = end; i < out.size(); ++i)
            out[i - end] += out[i];
        out.resize(end);
    } else {
        // A final chord that rings out, then the tail fades.
        const int chord = mood.chords.front();
        padChord(m,
                 {double(mood.root + degree(chord)), double(mood.root + degree(chord + 2)),
                  double(mood.root + degree(chord + 4)), double(mood.root + 12)},
                 length - 0.01, tail * 0.5, 0.6);
        // Counted back from the last frame, which is multiplied by 0, so the piece ends in
        // silence.
        const size_t frames = out.size() / 2, fade = size_t(0.5 * rate);
        for (size_t i = 0; i < fade; ++i)
            for (int c = 0; c < 2; ++c)
                out[(frames - 1 - i) * 2 + size_t(c)] *= float(i) / float(fade);
    }
    // The loudness is measured after the tail is folded in or faded, on the samples that are
    // returned. Limiting has to come second, because scaling to the target level could lift peaks
    // over the ceiling again.
    normaliseRms(out, MUSIC_RMS);
    limit(out, 2, MUSIC_CEILING, size_t(LIMIT_ATTACK * rate), size_t(LIMIT_RELEASE * rate), piece.loop);
    return out;
}
