// The form of a piece of music: the moods (key, scale, progression, band), and for a piece of a
// given length the sections it goes through (intro, theme, its variations, a second and third
// theme, a breakdown, a build-up, a reprise, an outro), laid out bar by bar as what each part of
// the band plays there. Jingles are one section; longer pieces never play the same bars twice.
#pragma once

#include "Dsp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace music
{

enum class Lead { Square, Saw, Sine, Choir, None };

struct Mood {
    int root;                // MIDI note of the key
    std::vector<int> scale;  // semitones
    std::vector<int> chords; // scale degree of each bar's chord in the main theme, repeated
    int drums;               // 0 none, 1 straight, 2 driving, 3 half-time
    Lead lead;
    double swing; // 0 straight
    double pad;   // level of the pad
    int arp;      // 0 none, else notes a beat
};

// Null for an unknown mood.
const Mood* findMood(const std::string& name);

enum class Section { Theme, Intro, A, B, C, Breakdown, Build, Outro };

// How the lead varies its motif in a bar.
enum class Variation { Plain, Answer, Inverted, Backwards, Long, Late, Cadence };

// Drums of a bar.
enum class Beat { None, Sparse, Groove, Busy, Roll };

// What plays in one bar.
struct Bar {
    Section section = Section::Theme;
    int occurrence = 0; // how often this kind of section came before
    int index = 0;      // the bar's place in its section
    int length = 1;     // the section's bars
    int chord = 0;      // scale degree of the bar's chord
    int key = 0;        // semitones above the mood's root
    int motif = 0;      // which motif the lead plays; -1 for none
    Variation variation = Variation::Plain;
    int leadOctave = 0;
    bool pad = true;
    double padLevel = 1;
    int padVoicing = 0; // 0 root position, 1 and 2 its inversions
    bool bass = true;
    int bassStyle = 0; // 0 on the beats, 1 eighths in octaves, 2 syncopated
    int arpRate = 0;   // notes a beat, 0 none
    int arpStyle = 0;  // 0 up, 1 down, 2 up and down, 3 broken
    Beat beat = Beat::Groove;
    bool fill = false;  // a drum fill on the bar's last beat
    bool crash = false; // a cymbal on its first beat
};

// The piece bar by bar. `random` draws the choices, so a seed gives one arrangement.
std::vector<Bar> arrange(const Mood& mood, int bars, bool loop, dsp::Random& random);

} // namespace music
