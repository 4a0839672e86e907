// The sound step's output: every effect sounds (and lasts as long as the manifest says), the
// members of each sound group differ from each other, loops and looping music join their end to
// their start, and the same files come out on every run.
#include "platform/OggVorbis.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"
#include "../content/ContentManifest.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{

struct Clip {
    int channels = 0, rate = 0;
    std::vector<float> samples; // interleaved, -1 .. 1

    double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
    double peak() const
    {
        float p = 0;
        for (float s : samples)
            p = std::max(p, std::abs(s));
        return p;
    }
};

// Every `keep`-th frame only, when that is enough to tell: the rate counts the frames kept.
bool decode(const std::string& path, Clip& clip, int keep = 1)
{
    const std::string bytes = testsupport::readBytes(path);
    platform::OggVorbisDecoder decoder;
    if (!decoder.open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;
    clip.channels = decoder.channels();
    clip.rate = decoder.rate() / keep;
    // The music runs to minutes: the samples are converted in place, without a growing copy.
    const size_t channels = size_t(clip.channels);
    clip.samples.reserve(size_t(std::max<int64_t>(decoder.totalFrames(), 0)) / size_t(keep) * channels + channels);
    std::vector<int16_t> block(4096 * channels);
    size_t frame = 0;
    for (long n; (n = decoder.read(block.data(), 4096)) > 0;)
        for (size_t i = 0; i < size_t(n); ++i, ++frame)
            if (frame % size_t(keep) == 0)
                for (size_t c = 0; c < channels; ++c)
                    clip.samples.push_back(block[i * channels + c] / 32768.0f);
    return true;
}

// 0 for identical clips, about 1 for unrelated ones of equal loudness.
double difference(const Clip& a, const Clip& b)
{
    const size_t n = std::min(a.samples.size(), b.samples.size());
    double diff = 0, power = 0;
    for (size_t i = 0; i < n; ++i) {
        diff += (a.samples[i] - b.samples[i]) * (a.samples[i] - b.samples[i]);
        power += a.samples[i] * a.samples[i] + b.samples[i] * b.samples[i];
    }
    const double lengths = std::abs(double(a.samples.size()) - double(b.samples.size())) / std::max(n, size_t(1));
    return power > 0 ? diff / power + lengths : lengths;
}

// The jump from the last frame to the first is no larger than the largest step inside.
void expectSeamless(const Clip& clip)
{
    const size_t frames = clip.samples.size() / size_t(clip.channels);
    ASSERT_GT(frames, 2u);
    for (int c = 0; c < clip.channels; ++c) {
        float largest = 0;
        for (size_t i = 1; i < frames; ++i)
            largest = std::max(largest, std::abs(clip.samples[i * size_t(clip.channels) + size_t(c)] -
                                                 clip.samples[(i - 1) * size_t(clip.channels) + size_t(c)]));
        const float seam =
            std::abs(clip.samples[size_t(c)] - clip.samples[(frames - 1) * size_t(clip.channels) + size_t(c)]);
        EXPECT_LE(seam, largest * 1.05f) << "channel " << c;
    }
}

struct SoundsTest : ::testing::Test {
    void SetUp() override
    {
        lines = contentmanifest::read();
        staging = contentmanifest::binaryDir() + "/content/KZ5.dat/";
        if (!fs::exists(contentmanifest::binaryDir() + "/content/check.stamp"))
            GTEST_SKIP() << "the build made no content";
    }
    std::vector<contentmanifest::Line> lines;
    std::string staging;
};

} // namespace

TEST_F(SoundsTest, EffectsSoundForTheirLength)
{
    int checked = 0;
    for (const auto& line : lines) {
        if (line.kind != "sound") continue;
        SCOPED_TRACE(line.name);
        Clip clip;
        ASSERT_TRUE(decode(staging + line.file, clip));
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.rate, 22050);
        EXPECT_NEAR(clip.seconds(), std::atof(line.key("length").c_str()), 0.02);
        if (line.key("kind") == "silence")
            EXPECT_LT(clip.peak(), 0.01);
        else
            EXPECT_GT(clip.peak(), 0.3);
        if (line.key("loop") == "1") expectSeamless(clip);
        ++checked;
    }
    EXPECT_GT(checked, 180);
}

TEST_F(SoundsTest, MembersOfEverySoundGroupDiffer)
{
    std::map<std::string, std::string> files;
    for (const auto& line : lines)
        if (line.kind == "sound") files[line.name] = line.file;
    int groups = 0;
    for (const auto& line : lines) {
        if (line.kind != "group") continue;
        SCOPED_TRACE(line.name);
        std::vector<Clip> members;
        for (int n = 1; files.count(line.file + std::to_string(n)); ++n) {
            members.emplace_back();
            ASSERT_TRUE(decode(staging + files[line.file + std::to_string(n)], members.back()));
        }
        ASSERT_GE(members.size(), 1u);
        for (size_t a = 0; a < members.size(); ++a)
            for (size_t b = a + 1; b < members.size(); ++b)
                EXPECT_GT(difference(members[a], members[b]), 0.3) << "members " << a + 1 << " and " << b + 1;
        ++groups;
    }
    EXPECT_EQ(groups, 13);
}

TEST_F(SoundsTest, MusicLoopsWhereItLoopsAndJinglesRingOut)
{
    // The pieces that must differ from one another are kept for the end.
    const std::set<std::string> compared = {"sfx/music/KZ5Theme.ogg",   "sfx/music/KZ5Ingame1.ogg",
                                            "sfx/music/KZ5Ingame2.ogg", "sfx/music/KZ5Ingame3.ogg",
                                            "sfx/music/KZ5Boss.ogg",    "sfx/music/KZ4Retro.ogg"};
    std::set<std::string> seen;
    std::map<std::string, Clip> clips;
    for (const auto& line : lines) {
        if (line.kind != "music" || !seen.insert(line.file).second) continue;
        SCOPED_TRACE(line.name);
        Clip scratch;
        Clip& clip = compared.count(line.file) ? clips[line.file] : scratch;
        ASSERT_TRUE(decode(contentmanifest::binaryDir() + "/bin/" + line.file, clip));
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.rate, 44100);
        EXPECT_GT(clip.peak(), 0.3);
        const double bars = std::atof(line.key("bars").c_str()) * 4 * 60 / std::atof(line.key("tempo").c_str());
        if (line.key("loop") == "1") {
            EXPECT_NEAR(clip.seconds(), bars, 0.01);
            expectSeamless(clip);
        } else {
            EXPECT_GT(clip.seconds(), bars + 1.0);
        }
    }
    EXPECT_EQ(seen.size(), 13u); // the menu and the theme share one file
    // Every piece has its own music.
    ASSERT_EQ(clips.size(), compared.size());
    std::vector<const Clip*> pieces;
    for (const auto& [file, clip] : clips)
        pieces.push_back(&clip);
    for (size_t a = 0; a < pieces.size(); ++a)
        for (size_t b = a + 1; b < pieces.size(); ++b)
            EXPECT_GT(difference(*pieces[a], *pieces[b]), 0.5) << a << " " << b;
}

// 0 for two equal stretches of a clip, about 1 for unrelated ones of equal loudness.
double stretchDifference(const Clip& clip, size_t firstFrame, size_t secondFrame, size_t frames)
{
    const size_t channels = size_t(clip.channels);
    double diff = 0, power = 0;
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c) {
            const double a = clip.samples[(firstFrame + i) * channels + c];
            const double b = clip.samples[(secondFrame + i) * channels + c];
            diff += (a - b) * (a - b);
            power += a * a + b * b;
        }
    return power > 0 ? diff / power : 0;
}

TEST_F(SoundsTest, GameMusicPlaysTwoMinutesWithoutRepeatingItself)
{
    // The menus' and the planets' music and the bosses': two minutes at least before the loop
    // comes round, and in that time no four bars that sound like four others.
    const char* const pieces[] = {"musicTheme",     "musicGame1",     "musicGame2", "musicGame3",
                                  "musicGameRetro", "musicBossFight", "musicWin"};
    for (const char* name : pieces) {
        SCOPED_TRACE(name);
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.name == name; });
        ASSERT_NE(line, lines.end());
        EXPECT_EQ(line->key("loop"), "1");
        Clip clip;
        ASSERT_TRUE(decode(contentmanifest::binaryDir() + "/bin/" + line->file, clip, 3));
        EXPECT_GE(clip.seconds(), 120.0);
        const size_t phrase = size_t(std::lround(4 * 4 * 60 / std::atof(line->key("tempo").c_str()) * clip.rate));
        const size_t phrases = clip.samples.size() / size_t(clip.channels) / phrase;
        double closest = 1e9;
        for (size_t a = 0; a < phrases; ++a)
            for (size_t b = a + 1; b < phrases; ++b)
                closest = std::min(closest, stretchDifference(clip, a * phrase, b * phrase, phrase));
        EXPECT_GT(closest, 0.03) << "two four-bar phrases sound alike";
    }
}

TEST_F(SoundsTest, SameBytesOnEveryRun)
{
    const std::string dir = testsupport::makeTempDir("sounds-twice");
    // A share of each: the music's the short loop that has sections and a jingle, not a long piece.
    for (const auto& [kind, part] : {std::pair{"effects", "2/7"}, std::pair{"music", "7/9"}}) {
        for (const char* run : {"first", "second"}) {
            toolrun::Result r = toolrun::run(
                dir, "kz5sounds",
                {"--out", dir + "/" + run, "--kind", kind, "--part", part, "--stamp", dir + "/" + run + ".stamp"});
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    const auto first = toolrun::filesUnder(dir + "/first");
    const auto second = toolrun::filesUnder(dir + "/second");
    ASSERT_GT(first.size(), 20u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name << " differs between two runs";
        // And the build made the same file.
        const std::string built =
            name.rfind("sfx/music/", 0) == 0 ? contentmanifest::binaryDir() + "/bin/" + name : staging + name;
        EXPECT_TRUE(testsupport::readBytes(built) == bytes) << name << " differs from the build's";
    }
}

TEST_F(SoundsTest, WrongUsageAndUnknownKindsFail)
{
    const std::string dir = testsupport::makeTempDir("sounds-usage");
    EXPECT_EQ(toolrun::run(dir, "kz5sounds", {"--out", dir, "--kind", "noise"}).status, 2);
    EXPECT_EQ(toolrun::run(dir, "kz5sounds", {"--out", dir, "--kind", "music", "--part", "3/3"}).status, 2);
    std::ofstream(dir + "/m.txt") << "sound a sfx/a.ogg kind=nothing length=0.2\n";
    toolrun::Result r =
        toolrun::run(dir, "kz5sounds", {"--out", dir, "--kind", "effects", "--manifest", dir + "/m.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown sound kind 'nothing'"), std::string::npos) << r.err;
}

TEST_F(SoundsTest, KindsSoundLikeWhatTheyAre)
{
    // Brightness as the rate of zero crossings: explosions, thunder and rumbles are dark, chimes,
    // crystals, pick-ups and beeps bright.
    auto crossings = [](const Clip& clip) {
        size_t n = 0;
        for (size_t i = 1; i < clip.samples.size(); ++i)
            n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
        return double(n) / clip.seconds();
    };
    double darkest = 0, brightest = 1e9;
    std::string dark, bright;
    for (const auto& line : lines) {
        if (line.kind != "sound") continue;
        const std::string kind = line.key("kind");
        const bool bDark = kind == "bigboom" || kind == "boom" || kind == "thunder" || kind == "rumble";
        const bool bBright = kind == "chime" || kind == "crystal" || kind == "pickup" || kind == "beep";
        if (!bDark && !bBright) continue;
        Clip clip;
        ASSERT_TRUE(decode(staging + line.file, clip)) << line.name;
        const double rate = crossings(clip);
        if (bDark && rate > darkest) darkest = rate, dark = line.name;
        if (bBright && rate < brightest) brightest = rate, bright = line.name;
    }
    EXPECT_LT(darkest, brightest) << dark << " is brighter than " << bright;
}
