// The content's effects and music played together through the audio library's loopback output,
// at the game's default volumes, at "High" and "Very high" audio quality: the sounds of a busy
// moment of an autoplayed wave (wave 26's four-lane crossing, the player's gun firing, the
// creatures falling, a bomber's damaged engine) over the planet's music. Its loudest second has no
// sample at full scale, and the music sits below the effects there by the distance the mix is
// made for.
#include "game/shell/Global.h"
#include "platform/AudioLibrary.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include "../content/ContentManifest.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

// The music of the wave's planet, a stretch into its first theme.
const char* const MIX_MUSIC = "musicGame3";
constexpr double MIX_MUSIC_START = 30.0;

// The sounds as the game started them, from a recording of the wave (seconds from the moment's
// start, the rate relative to the sound's own, the pan). Loops are heard at full volume until
// the end.
struct Heard {
    double at;
    const char* sound;
    float rate;
    float pan;
};
const Heard BUSY_MOMENT[] = {
    {0.009, "hypergunWeaponSound", 0.800f, -0.41f}, {0.164, "hypergunWeaponSound", 0.800f, -0.26f},
    {0.358, "hypergunWeaponSound", 0.800f, -0.03f}, {0.429, "ricochet1", 0.848f, 0.01f},
    {0.557, "hypergunWeaponSound", 0.800f, 0.01f},  {0.630, "ricochet2", 0.931f, -0.03f},
    {0.755, "hypergunWeaponSound", 0.800f, 0.01f},  {0.828, "ricochet2", 1.244f, -0.02f},
    {0.957, "hypergunWeaponSound", 0.800f, 0.01f},  {1.029, "ricochet1", 0.755f, -0.01f},
    {1.029, "glassShatterLight", 0.750f, 0.00f},    {1.029, "engineUfoDamaged", 0.965f, 0.00f},
    {1.149, "hypergunWeaponSound", 0.800f, 0.01f},  {1.221, "ricochet3", 0.923f, -0.01f},
    {1.349, "hypergunWeaponSound", 0.800f, 0.01f},  {1.414, "ricochet1", 0.837f, -0.01f},
    {1.544, "hypergunWeaponSound", 0.800f, 0.01f},  {1.620, "ricochet1", 1.031f, -0.02f},
    {1.737, "hypergunWeaponSound", 0.800f, 0.01f},  {1.809, "glassShatterLight", 0.750f, 0.00f},
    {1.809, "engineUfoDamaged", 0.505f, 0.00f},     {1.809, "ricochet1", 0.938f, -0.03f},
    {1.934, "hypergunWeaponSound", 0.800f, 0.01f},  {2.005, "ricochet3", 0.872f, -0.03f},
    {2.194, "hypergunWeaponSound", 0.800f, 0.01f},  {2.229, "eggBreakSound", 0.753f, 0.66f},
    {2.272, "ricochet3", 1.125f, -0.03f},           {2.391, "hypergunWeaponSound", 0.800f, 0.01f},
    {2.464, "ricochet2", 0.827f, -0.02f},           {2.464, "glassShatterLight", 0.750f, 0.00f},
    {2.464, "engineUfoDamaged", 0.724f, 0.00f},     {2.584, "hypergunWeaponSound", 0.800f, 0.01f},
    {2.666, "quoblingDie3", 1.008f, 0.00f},         {2.778, "hypergunWeaponSound", 0.800f, 0.01f},
    {2.970, "hypergunWeaponSound", 0.800f, 0.01f},  {2.971, "overheatBeep", 1.000f, 0.00f},
    {3.163, "hypergunWeaponSound", 0.800f, 0.01f},  {3.255, "quoblingDie2", 1.048f, 0.00f},
    {3.360, "hypergunWeaponSound", 0.800f, 0.09f},  {3.421, "quoblingDie3", 1.086f, 0.09f},
};
constexpr double MOMENT_SECONDS = 4.0;

// How far below the effects' loud passages the music is meant to sit, in dB.
constexpr double NEAREST_MUSIC = 4.0;
constexpr double FARTHEST_MUSIC = 8.0;

double decibels(const std::vector<int16_t>& stereo, size_t first, size_t count)
{
    double sum = 0;
    for (size_t i = first; i < first + count; ++i)
        sum += double(stereo[i]) * stereo[i];
    return 10.0 * std::log10(std::max(sum / double(count), 1e-9) / (32768.0 * 32768.0));
}

class MixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(contentmanifest::binaryDir() + "/content/check.stamp"))
            GTEST_SKIP() << "the build made no content";
        for (const auto& line : contentmanifest::read())
            if (line.kind == "sound" || line.kind == "music") manifest[line.name] = line;
    }
    void TearDown() override
    {
        BASS_Free();
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
        platform::audio::setLoopbackOutput(false);
    }

    // The moment over the music, with the sound and the music volumes as given.
    std::vector<int16_t> play(int rate, uint32_t soundVolume, uint32_t musicVolume)
    {
        BASS_Free();
        platform::audio::setLoopbackOutput(true);
        EXPECT_TRUE(BASS_Init(0, uint32_t(rate), BASS_DEVICE_3D, nullptr, nullptr));
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, soundVolume);
        BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, musicVolume);
        const std::vector<uint8_t>& music = file(contentmanifest::binaryDir() + "/bin/" + manifest[MIX_MUSIC].file);
        HSTREAM stream = BASS_StreamCreateFile(true, music.data(), 0, music.size(), BASS_SAMPLE_LOOP);
        EXPECT_NE(stream, 0u);
        float musicRate = 0;
        BASS_ChannelGetAttribute(stream, BASS_ATTRIB_FREQ, &musicRate);
        BASS_ChannelPlay(stream, false);
        BASS_ChannelSetPosition(stream, QWORD(MIX_MUSIC_START * musicRate) * 4, BASS_POS_BYTE);
        // Each sound as the game's loader makes it: its playbacks at once, the oldest giving way.
        std::map<std::string, HSAMPLE> samples;
        std::vector<int16_t> out;
        double now = 0;
        auto renderUntil = [&](double until) {
            const int frames = int(std::lround((until - now) * rate));
            if (frames <= 0) return;
            const size_t at = out.size();
            out.resize(at + size_t(frames) * 2);
            EXPECT_TRUE(platform::audio::renderLoopback(out.data() + at, frames));
            now += double(frames) / rate;
        };
        for (const Heard& heard : BUSY_MOMENT) {
            renderUntil(heard.at);
            const contentmanifest::Line& line = manifest[heard.sound];
            const bool bLoop = line.key("loop") == "1";
            HSAMPLE& sample = samples[heard.sound];
            if (!sample) {
                const std::vector<uint8_t>& bytes =
                    file(contentmanifest::binaryDir() + "/content/KZ5.dat/" + line.file);
                sample = BASS_SampleLoad(true, bytes.data(), 0, uint32_t(bytes.size()),
                                         uint32_t(std::stoi(line.key("playbacks", "2"))),
                                         (bLoop ? BASS_SAMPLE_LOOP : 0u) | BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
                EXPECT_NE(sample, 0u) << heard.sound;
            }
            BASS_SAMPLE info;
            BASS_SampleGetInfo(sample, &info);
            HCHANNEL channel = BASS_SampleGetChannel(sample, false);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, heard.rate * float(info.freq));
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, heard.pan);
            BASS_ChannelPlay(channel, false);
        }
        renderUntil(MOMENT_SECONDS);
        return out;
    }

    const std::vector<uint8_t>& file(const std::string& path)
    {
        std::vector<uint8_t>& bytes = files[path];
        if (bytes.empty()) bytes = testsupport::readByteVector(path);
        EXPECT_FALSE(bytes.empty()) << path;
        return bytes;
    }

    std::map<std::string, contentmanifest::Line> manifest;
    std::map<std::string, std::vector<uint8_t>> files;
};

} // namespace

TEST_F(MixTest, BusyMomentKeepsHeadroomAndTheMusicBelowTheEffects)
{
    // The game's volumes as a new player has them.
    testsupport::TestGlobal game;
    game.configuration.setDefaults();
    game.applyConfiguration(-1, -1);
    const uint32_t soundVolume = BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE);
    const uint32_t musicVolume = BASS_GetConfig(BASS_CONFIG_GVOL_STREAM);
    ASSERT_GT(soundVolume, 0u);
    ASSERT_GT(musicVolume, 0u);

    struct Quality {
        const char* name;
        int rate;
    };
    for (const Quality& quality : {Quality{"High", 22050}, Quality{"Very high", 44100}}) {
        SCOPED_TRACE(quality.name);
        const std::vector<int16_t> mix = play(quality.rate, soundVolume, musicVolume);
        // The music alone, the same frames as in the mix: the effects are what the mix has more.
        const std::vector<int16_t> music = play(quality.rate, 0, musicVolume);
        ASSERT_EQ(mix.size(), music.size());
        std::vector<int16_t> effects(mix.size());
        for (size_t i = 0; i < mix.size(); ++i)
            effects[i] = int16_t(mix[i] - music[i]);

        int peak = 0;
        for (int16_t s : mix)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 32767) << "a sample at full scale";
        EXPECT_LE(peak, int(0.9 * 32768)) << "less than 1 dB of headroom";

        // The loudest second of the mix, in steps of a tenth of a second.
        const size_t second = size_t(quality.rate) * 2, step = second / 10;
        size_t loudest = 0;
        for (size_t at = 0; at + second <= mix.size(); at += step)
            if (decibels(mix, at, second) > decibels(mix, loudest, second)) loudest = at;
        const double effectsLevel = decibels(effects, loudest, second);
        const double musicLevel = decibels(music, 0, music.size());
        EXPECT_GE(effectsLevel - musicLevel, NEAREST_MUSIC)
            << "effects " << effectsLevel << " dB, music " << musicLevel;
        EXPECT_LE(effectsLevel - musicLevel, FARTHEST_MUSIC)
            << "effects " << effectsLevel << " dB, music " << musicLevel;
    }
}
