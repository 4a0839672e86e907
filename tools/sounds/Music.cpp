// The music sequencer.
#include "Music.h"

#include "Dsp.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace dsp;

namespace
{

enum class Lead { Square, Saw, Sine, Choir, None };

struct Mood {
    int root;                // MIDI note of the key
    std::vector<int> scale;  // semitones
    std::vector<int> chords; // scale degree of each bar's chord, repeated
    int drums;               // 0 none, 1 straight, 2 driving, 3 half-time
    Lead lead;
    double swing; // 0 straight
    double pad;   // level of the pad
    int arp;      // 0 none, else notes a beat
};

const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> PHRYGIAN = {0, 1, 3, 5, 7, 8, 10};

const std::map<std::string, Mood>& moods()
{
    static const std::map<std::string, Mood> table = {
        {"theme", {57, MINOR, {0, 5, 2, 6}, 1, Lead::Saw, 0, 0.5, 2}},
        {"boss", {52, PHRYGIAN, {0, 0, 1, 0, 5, 4, 1, 6}, 2, Lead::Square, 0, 0.35, 4}},
        {"bouncy", {60, MAJOR, {0, 3, 4, 0}, 1, Lead::Square, 0.15, 0.3, 2}},
        {"drive", {55, DORIAN, {0, 3, 6, 4}, 2, Lead::Saw, 0, 0.4, 4}},
        {"space", {50, DORIAN, {0, 4, 3, 0}, 3, Lead::Sine, 0, 0.8, 1}},
        {"deep", {45, MINOR, {0, 5, 3, 4}, 3, Lead::Sine, 0, 0.7, 2}},
        {"retro", {62, MAJOR, {0, 5, 3, 4}, 2, Lead::Square, 0, 0.0, 4}},
        {"fanfare", {60, MAJOR, {0, 3, 4, 0}, 1, Lead::Saw, 0, 0.6, 0}},
        {"win", {64, MAJOR, {0, 4}, 0, Lead::Square, 0, 0.4, 4}},
        {"fail", {57, MINOR, {5, 0}, 0, Lead::Square, 0, 0.4, 0}},
        {"gameover", {52, MINOR, {0, 5, 0}, 0, Lead::Saw, 0, 0.7, 0}},
        {"suspense", {48, PHRYGIAN, {0, 1, 0, 1}, 3, Lead::None, 0, 0.9, 1}},
        {"choir", {55, MAJOR, {0, 3, 0}, 0, Lead::Choir, 0, 0.9, 0}},
    };
    return table;
}

double noteFreq(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Mixer {
    int rate;
    std::vector<float>& out; // stereo, may run past the piece's end into the tail
    void add(size_t frame, double value, double pan)
    {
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
    const double detune = 1.004 + 0.002 * random.next();
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / m.rate;
        double env = t < 0.01 ? t / 0.01 : 1.0;
        if (t > seconds) env *= std::max(0.0, 1 - (t - seconds) / release);
        const double v = 1 + 0.006 * sine(vib.step(5.5, m.rate)) * std::min(1.0, t * 3);
        double s = 0;
        switch (kind) {
        case Lead::Square:
            s = 0.5 * square(a.step(freq * v, m.rate), 0.3 + 0.1 * std::sin(t * 3));
            break;
        case Lead::Saw:
            s = filter.lowpass(0.5 * (saw(a.step(freq * v, m.rate)) + saw(b.step(freq * v * detune, m.rate))),
                               800 + 3000 * std::exp(-t * 4), m.rate, 0.3);
            break;
        case Lead::Sine:
            s = sine(a.step(freq * v, m.rate)) * std::exp(-t * 0.8);
            break;
        case Lead::Choir: {
            const double buzz = saw(a.step(freq * v, m.rate)) + saw(b.step(freq * v * detune, m.rate));
            s = 0.8 * filter.bandpass(buzz, 700 + 200 * std::sin(t * 2), m.rate, 0.6);
            env *= std::min(1.0, t / 0.15);
            break;
        }
        case Lead::None:
            break;
        }
        m.add(first + i, s * env * level, pan);
    }
}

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

void drum(Mixer& m, int kind, double start, double level, Random& random)
{
    // 0 kick, 1 snare, 2 closed hat.
    const double length = kind == 0 ? 0.25 : kind == 1 ? 0.18 : 0.05;
    const size_t first = size_t(start * m.rate), count = size_t(length * m.rate);
    Osc osc;
    Svf f;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / m.rate;
        double s = 0;
        if (kind == 0) s = sine(osc.step(45 + 120 * std::exp(-t * 35), m.rate)) * std::exp(-t * 12);
        if (kind == 1) s = (0.6 * random.noise() + 0.4 * sine(osc.step(190, m.rate))) * std::exp(-t * 20);
        if (kind == 2) s = f.highpass(random.noise(), 7000, m.rate, 0.1) * std::exp(-t * 60);
        m.add(first + i, s * level, kind == 2 ? 0.3 : 0);
    }
}

} // namespace

bool isMusicMood(const std::string& mood)
{
    return moods().count(mood) != 0;
}

std::vector<float> composeMusic(const MusicPiece& piece, int rate)
{
    auto it = moods().find(piece.mood);
    if (it == moods().end() || piece.bars < 1 || piece.bars > 64 || !(piece.tempo >= 40 && piece.tempo <= 240))
        return {};
    const Mood& mood = it->second;
    const double beat = 60.0 / piece.tempo, bar = 4 * beat;
    const double length = piece.bars * bar, tail = 2.0;
    std::vector<float> out(size_t((length + tail) * rate) * 2, 0.0f);
    Mixer m{rate, out};
    Random random(piece.seed);
    auto degree = [&](int d) { // scale degree (any integer) to semitones above the root
        const int n = int(mood.scale.size());
        const int octave = (d >= 0 ? d / n : -((-d + n - 1) / n));
        return mood.scale[size_t(d - octave * n)] + 12 * octave;
    };
    // A motif of eight steps that the melody repeats with variations, so the piece has a tune.
    int motif[8];
    for (int& s : motif)
        s = int(random.next() * 5) - 1;
    for (int b = 0; b < piece.bars; ++b) {
        const double at = b * bar;
        const int chord = mood.chords[size_t(b) % mood.chords.size()];
        const std::vector<double> triad = {double(mood.root + degree(chord)), double(mood.root + degree(chord + 2)),
                                           double(mood.root + degree(chord + 4))};
        if (mood.pad > 0) padChord(m, triad, at, bar, mood.pad);
        // Bass: root on the beats (eighths when driving).
        const int bassSteps = mood.drums == 2 ? 8 : 4;
        for (int s = 0; s < bassSteps; ++s) {
            const double octave = (s % 2 && mood.drums == 2) ? 0 : -12;
            bassNote(m, triad[0] - 12 + octave, at + s * bar / bassSteps, bar / bassSteps * 0.8, 0.35);
        }
        // Arpeggio over the chord.
        if (mood.arp > 0)
            for (int s = 0; s < 4 * mood.arp; ++s)
                playNote(m, Lead::Sine, triad[size_t(s) % 3] + 12, at + s * beat / mood.arp, beat / mood.arp * 0.7,
                         0.12, s % 2 ? 0.6 : -0.6, random);
        // Melody: the motif over the chord, varied in the second half of each phrase.
        if (mood.lead != Lead::None) {
            const bool answer = (b / 2) % 2 == 1;
            for (int s = 0; s < 8; ++s) {
                if (mood.lead == Lead::Choir && s % 4) continue;
                if ((s == 3 || s == 7) && random.next() < 0.5) continue; // rests give it phrasing
                const int step = motif[s] + (answer ? (s % 3 == 0 ? 2 : 0) : 0);
                const double midi = mood.root + 12 + degree(chord + step);
                const double swing = (s % 2) ? mood.swing * beat / 2 : 0;
                const double len = mood.lead == Lead::Choir ? bar * 0.95 : beat / 2 * 0.85;
                playNote(m, mood.lead, midi, at + s * beat / 2 + swing, len, 0.22, 0.1, random);
            }
        }
        // Drums.
        if (mood.drums > 0)
            for (int s = 0; s < 8; ++s) {
                const double t = at + s * beat / 2;
                if (mood.drums == 3) {
                    if (s == 0) drum(m, 0, t, 0.7, random);
                    if (s == 4) drum(m, 1, t, 0.4, random);
                } else {
                    if (s % 4 == 0 || (mood.drums == 2 && s % 2 == 0)) drum(m, 0, t, 0.8, random);
                    if (s == 2 || s == 6) drum(m, 1, t, 0.45, random);
                }
                drum(m, 2, t, 0.18, random);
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
        const size_t frames = out.size() / 2, fade = size_t(0.5 * rate);
        for (size_t i = 0; i < fade; ++i)
            for (int c = 0; c < 2; ++c)
                out[(frames - 1 - i) * 2 + size_t(c)] *= float(i) / float(fade);
    }
    normalise(out, 0.8);
    return out;
}
