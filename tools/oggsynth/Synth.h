// A small additive synthesiser for sound effects and test clips: voices (waveform, frequency
// sweep, envelope, pan) summed into 16-bit PCM. The oggsynth tool drives it from the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oggsynth
{

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440.0;
    double freqTo = -1.0; // < 0: no sweep
    double amp = 0.5;
    double at = 0.0;
    double len = -1.0; // < 0: to the end of the clip
    double attack = 0.005;
    double release = 0.005;
    double decay = 0.0; // exponential decay per second
    double pan = 0.0;
};

struct Clip {
    int rate = 22050;
    int channels = 1;
    double duration = 1.0;
    uint32_t seed = 1;
    std::vector<Voice> voices;
};

// Parses "wave=saw,freq=880,to=220,amp=0.4"; false with a message for anything unknown.
bool parseVoice(const std::string& text, Voice& voice, std::string& error);
// Interleaved 16-bit samples, clipped at full scale.
std::vector<int16_t> render(const Clip& clip);

} // namespace oggsynth
