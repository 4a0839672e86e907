// oggsynth: writes an Ogg Vorbis clip synthesised from voices given on the command line.
//   oggsynth -o OUT.ogg [-r RATE] [-c CHANNELS] [-d SECONDS] [-q QUALITY] [-s SEED] VOICE...
// VOICE: comma-separated keys: wave=sine|square|saw|triangle|noise, freq, to (sweep end), amp,
// at, len, attack, release (seconds), decay (per second), pan (-1..1, stereo clips).
#include "Synth.h"

#include "platform/OggVorbis.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

int usage(const char* message)
{
    std::fprintf(stderr,
                 "oggsynth: %s\nusage: oggsynth -o OUT.ogg [-r RATE] [-c CHANNELS] [-d SECONDS] "
                 "[-q QUALITY] [-s SEED] VOICE...\n",
                 message);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    oggsynth::Clip clip;
    std::string out;
    double quality = 0.4;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg.size() == 2 && arg[0] == '-' && !hasValue) return usage("missing value");
        if (arg == "-o")
            out = argv[++i];
        else if (arg == "-r")
            clip.rate = std::atoi(argv[++i]);
        else if (arg == "-c")
            clip.channels = std::atoi(argv[++i]);
        else if (arg == "-d")
            clip.duration = std::atof(argv[++i]);
        else if (arg == "-q")
            quality = std::atof(argv[++i]);
        else if (arg == "-s")
            clip.seed = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        else {
            oggsynth::Voice voice;
            std::string error;
            if (!oggsynth::parseVoice(arg, voice, error)) return usage(error.c_str());
            clip.voices.push_back(voice);
        }
    }
    if (out.empty()) return usage("no output file");
    if (clip.rate < 8000 || clip.rate > 192000) return usage("rate out of range");
    if (clip.channels < 1 || clip.channels > 2) return usage("channels must be 1 or 2");
    if (!(clip.duration > 0.0 && clip.duration < 3600.0)) return usage("duration out of range");

    std::vector<int16_t> pcm = oggsynth::render(clip);
    std::vector<uint8_t> ogg = platform::encodeOggVorbis(pcm.data(), pcm.size() / clip.channels, clip.channels,
                                                         clip.rate, (float)quality, (int)(clip.seed * 7919u + 1));
    if (ogg.empty()) return usage("encoding failed");
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return usage("cannot write the output file");
    bool written = std::fwrite(ogg.data(), 1, ogg.size(), f) == ogg.size();
    written = std::fclose(f) == 0 && written;
    if (!written) return usage("cannot write the output file");
    return 0;
}
