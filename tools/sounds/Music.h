// The music: a small sequencer that writes a piece in a mood (key, scale, chord progressions,
// tempo, instruments and tunes drawn from the chords), arranged in sections that vary the tunes,
// the harmony, the key and the band, and plays it with the effect building blocks. Loops end
// where they start; jingles ring out. Every piece comes out at the same loudness.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MusicPiece {
    std::string mood;   // theme, boss, bouncy, drive, space, deep, retro, fanfare, win, fail, gameover, suspense, choir
    double tempo = 120; // beats a minute, four beats a bar
    int bars = 8;       // 1 .. MAX_BARS
    bool loop = false;
    uint32_t seed = 1;

    static constexpr int MAX_BARS = 128;
};

// Interleaved stereo samples at `rate`; empty for an unknown mood.
std::vector<float> composeMusic(const MusicPiece& piece, int rate);
bool isMusicMood(const std::string& mood);
