// The audio service: which devices it tries and logs, the fall-back to the silent device, its
// settings, output paused with the engine, the current music and the library's error names.
#include "support/AudioTestEngine.h"

#include "engine/media/audio/SoundStream.h"

#include <algorithm>

using namespace audiotest;

namespace
{

// Every log line the tests look for from the service's constructor starts with this text. The
// device detail lines start with a tab instead and are searched for without it.
const std::string FN = "ZeqAudio::ZeqAudio(): ";

// Compares whole lines and returns the index of the first match at or after from, or -1. As -1
// lies below every real index, an order check such as next > at also fails when the line is
// missing.
int findLine(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = from; i < (int)lines.size(); i++)
        if (lines[i] == text) return i;
    return -1;
}

// Returns what follows the prefix, in log order, so a logged try of device -1 comes back as
// "-1...". Searching backwards from position 0 can match only at the start of a line.
std::vector<std::string> attempts(const std::vector<std::string>& lines)
{
    const std::string prefix = FN + "Attempting to initialize device ";
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

TEST(ZeqAudioTest, MutedBySettingsTriesOnlyTheSilentDevice)
{
    AudioTestEngine e(Options{.bNoAudio = true, .bLoopbackOutput = false});
    EXPECT_TRUE(e.engine->pZeqAudio->bMuted);
    std::vector<std::string> lines = e.logLines();
    int at = findLine(lines, FN + "Starting...");
    ASSERT_GE(at, 0);
    const std::string expected[] = {
        FN + "Using BASS version 02041100",
        FN + "Available audio devices: ",
        FN + "-1.  (default device)",
        FN + "0.  No sound (driver=none) flags=ENABLED  ",
    };
    for (const std::string& line : expected) {
        int next = findLine(lines, line, at + 1);
        EXPECT_GT(next, at) << line;
        // A missing line gives next = -1. Keeping the larger index leaves the search position at
        // the last line found, so one missing line doesn't restart the search for those after it.
        at = std::max(at, next);
    }
    int muted = findLine(lines, FN + "Sound has been muted.");
    int attempt = findLine(lines, FN + "Attempting to initialize device 0 (mute)...");
    int flags = findLine(lines, "\tinfo.flags: DSCAPS_CONTINUOUSRATE DSCAPS_EMULDRIVER DSCAPS_SECONDARYMONO "
                                "DSCAPS_SECONDARYSTEREO DSCAPS_SECONDARY16BIT");
    int unsupported = findLine(lines, "\t(unsupported)  DSCAPS_CERTIFIED DSCAPS_SECONDARY8BIT");
    int eax = findLine(lines, "\tinfo.eax: false");
    int speakers = findLine(lines, "\tinfo.speakers: 2");
    int started = findLine(lines, FN + "Started.");
    EXPECT_GT(muted, at);
    EXPECT_GT(attempt, muted);
    EXPECT_GT(flags, attempt);
    // This line must follow the flags line directly, whereas the other checks allow further lines
    // in between, except for the start message after the speaker count.
    EXPECT_EQ(unsupported, flags + 1);
    EXPECT_GT(eax, unsupported);
    EXPECT_GT(speakers, eax);
    EXPECT_EQ(started, speakers + 1);
    EXPECT_EQ(attempts(lines), std::vector<std::string>{"0 (mute)..."});
    EXPECT_EQ(findLine(lines, FN + "Creating audio: 22050 Hz."), -1);
}

TEST(ZeqAudioTest, MissingSectionIsFilledWithDefaults)
{
    // The text holds only an unrelated section, so the values read back below can't have come from
    // it.
    AudioTestEngine e(Options{.bLoopbackOutput = false, .configText = "[Other]\r\nkey=1\r\n"});
    MemoryIniFile& config = *e.engine->pConfig;
    EXPECT_EQ(config.getString(u"ZeqAudio", u"bNoAudio"), u"No");
    EXPECT_EQ(config.getString(u"ZeqAudio", u"frequency"), u"22050");
    EXPECT_EQ(config.getString(u"ZeqAudio", u"channels"), u"32");
    EXPECT_EQ(e.engine->pZeqAudio->frequency, 22050);
}

TEST(ZeqAudioTest, WithoutDevicesTheGameRunsOnTheSilentDevice)
{
    // Set before the engine is built, because the devices are tried while the service is being
    // constructed.
    platform::audio::setRealDevicesHidden(true);
    AudioTestEngine e(Options{.bLoopbackOutput = false});
    std::vector<std::string> lines = e.logLines();
    EXPECT_TRUE(e.engine->pZeqAudio->bMuted);
    EXPECT_EQ(attempts(lines), (std::vector<std::string>{"-1...", "0 (mute)..."}));
    EXPECT_GE(findLine(lines, FN + "... failed with 'BASS_ERROR_DEVICE'"), 0);
    EXPECT_GE(findLine(lines, FN + "Creating audio: 22050 Hz."), 0);
    // Only a muting setting says so; a fall-back is silent about it.
    EXPECT_EQ(findLine(lines, FN + "Sound has been muted."), -1);
    EXPECT_GE(findLine(lines, FN + "Started."), 0);
}

TEST(ZeqAudioTest, EveryListedDeviceIsTriedBeforeTheSilentOne)
{
    platform::audio::setRealDevicesFailing(true);
    AudioTestEngine e(Options{.bLoopbackOutput = false});
    std::vector<std::string> lines = e.logLines();
    // The number looked for moves on only after a match, so this counts entries numbered 0, 1, 2
    // and so on without a gap. The default device's entry, -1, is passed over.
    int devices = 0;
    for (const std::string& l : lines)
        if (l.rfind(FN + std::to_string(devices) + ".  ", 0) == 0) devices++;
    ASSERT_GE(devices, 2) << "the headless run lists OpenAL's null output";
    std::vector<std::string> expected = {"-1..."};
    // Starts at 1 because device 0 is the silent one, expected last. With three listed devices the
    // order is -1, 1, 2, 0.
    for (int d = 1; d < devices; d++)
        expected.push_back(std::to_string(d) + "...");
    expected.push_back("0 (mute)...");
    EXPECT_EQ(attempts(lines), expected);
    EXPECT_TRUE(e.engine->pZeqAudio->bMuted);
}

TEST(ZeqAudioTest, AWorkingDeviceStartsUnmuted)
{
    AudioTestEngine e;
    std::vector<std::string> lines = e.logLines();
    EXPECT_FALSE(e.engine->pZeqAudio->bMuted);
    EXPECT_EQ(attempts(lines), std::vector<std::string>{"-1..."});
    EXPECT_GE(findLine(lines, FN + "...success!"), 0);
}

TEST(ZeqAudioTest, FrequencyChosenWhileRunningIsUsedAtTheNextStart)
{
    // Declared outside the inner block so that the saved text outlives the first engine, which is
    // destroyed before the second one starts.
    Options options;
    {
        AudioTestEngine e(options);
        e.engine->pZeqAudio->frequency = 44100;
        e.engine->pZeqAudio->storeConfiguration();
        BASS_INFO info;
        BASS_GetInfo(&info);
        // Storing the new frequency leaves the running output at its old rate. Only the serialized
        // configuration carries 44100 to the next engine.
        EXPECT_EQ(info.freq, 22050u);
        options.configText = e.engine->pConfig->serialize();
    }
    AudioTestEngine next(options);
    BASS_INFO info;
    BASS_GetInfo(&info);
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(next.engine->pZeqAudio->frequency, 44100);
}

TEST(ZeqAudioTest, OutputPausesOnlyWhileTheEngineIsNotRunning)
{
    AudioTestEngine e;
    std::vector<uint8_t> clip = testsupport::readByteVector(clipFolder() + "tone1s.ogg");
    // The clip loops, so it can't run out during the steps, and silence can only come from the
    // paused output.
    HSAMPLE s = BASS_SampleLoad(true, clip.data(), 0, (uint32_t)clip.size(), 1, BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(BASS_SampleGetChannel(s, false), false);
    struct Step {
        int from, to;
        bool audible;
    };
    // Device lost and back: 3 -> 2 -> 1 -> 2 -> 3.
    const Step steps[] = {{3, 2, false}, {2, 1, false}, {1, 2, false}, {2, 3, true}, {3, 2, false}, {2, 3, true}};
    // Sound is expected only after a step that ends in mode 3. Going up from 1 to 2 stays silent.
    for (const Step& step : steps) {
        e.engine->pZeqAudio->onZEQmodeChange(step.from, step.to);
        // This stretch is thrown away, so the change itself doesn't count in the level measured
        // next.
        e.render(0.02);
        EXPECT_EQ(rms(e.render(0.05)) > 1000.0, step.audible) << step.from << "->" << step.to;
    }
}

TEST(ZeqAudioTest, PlayMusicSwitchesTheCurrentStream)
{
    AudioTestEngine e;
    ZeqAudio& audio = *e.engine->pZeqAudio;
    // Both streams play the same file, so only the object tells them apart. Declared after the
    // engine, they are destroyed before it.
    SoundStream first(SoundStream::FLAG_LOOP, u"music2s.ogg");
    SoundStream second(SoundStream::FLAG_LOOP, u"music2s.ogg");
    audio.playMusic(&first);
    EXPECT_EQ(audio.pCurrentMusic, &first);
    e.advance(0.5);
    audio.playMusic(&first); // already current: goes on where it is
    e.advance(0.1);
    // 0.5 s and 0.1 s at 44100 bytes per second make 26460 bytes. Had the second call restarted
    // the stream, the position would be near 4410, far outside the tolerance.
    EXPECT_NEAR((double)BASS_ChannelGetPosition(first.hStream, BASS_POS_BYTE), 0.6 * 44100, 1000);

    audio.playMusic(&second);
    EXPECT_EQ(audio.pCurrentMusic, &second);
    EXPECT_EQ(BASS_ChannelIsActive(first.hStream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(second.hStream), BASS_ACTIVE_PLAYING);

    // Null stops the current stream and leaves none in its place.
    audio.playMusic(nullptr);
    EXPECT_EQ(audio.pCurrentMusic, nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(second.hStream), BASS_ACTIVE_STOPPED);
    e.render(0.02);
    EXPECT_EQ(rms(e.render(0.1)), 0.0);
}

TEST(ZeqAudioTest, LibraryErrorsHaveNames)
{
    struct Row {
        int code;
        const char16_t* name;
    };
    const Row rows[] = {{0, u"BASS_OK"},
                        {1, u"BASS_ERROR_MEM"},
                        {5, u"BASS_ERROR_HANDLE"},
                        {14, u"BASS_ERROR_ALREADY"},
                        {23, u"BASS_ERROR_DEVICE"},
                        {37, u"BASS_ERROR_NOTAVAIL"},
                        {41, u"BASS_ERROR_FILEFORM"},
                        {46, u"BASS_ERROR_BUSY"},
                        {-1, u"BASS_ERROR_UNKNOWN"}};
    for (const Row& row : rows)
        EXPECT_EQ(ZeqAudio::getBASSErrorString(row.code), row.name) << row.code;
    // Codes without a name end in a fatal error rather than a fallback text, though -1 has a name
    // of its own. The message gives the code as eight hex digits, so 10 appears as 0000000a.
    EXPECT_FATAL(ZeqAudio::getBASSErrorString(10), "Unknown BASS error: 0000000a");
    EXPECT_FATAL(ZeqAudio::getBASSErrorString(47), "Unknown BASS error: 0000002f");
}

} // namespace
