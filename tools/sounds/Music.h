// The music: a small sequencer that writes a piece in a mood (key, scale, chord progression,
// tempo, instruments and a melody drawn from the chords) and plays it with the effect
// building blocks. Loops end where they start; jingles ring out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MusicPiece {
    std::string mood;   // theme, boss, bouncy, drive, space, deep, retro, fanfare, win, fail, gameover, suspense, choir
    double tempo = 120; // beats a minute, four beats a bar
    int bars = 8;
    bool loop = false;
    uint32_t seed = 1;
};

// Interleaved stereo samples at `rate`; empty for an unknown mood.
std::vector<float> composeMusic(const MusicPiece& piece, int rate);
bool isMusicMood(const std::string& mood);
