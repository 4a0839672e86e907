// The moods and the arrangement of a piece into sections.
#include "MusicForm.h"

#include <algorithm>
#include <map>

namespace music
{

namespace
{

// Semitones above the root, ascending within one octave. The degree arithmetic takes the octave
// from the number of entries.
const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> PHRYGIAN = {0, 1, 3, 5, 7, 8, 10};

// Progressions (scale degrees, a chord a bar) that the second theme picks from.
const std::vector<std::vector<int>> SECOND_THEMES = {
    {3, 4, 0, 5}, {5, 3, 4, 0}, {3, 0, 4, 4}, {5, 4, 3, 4}, {0, 3, 5, 4}, {3, 5, 4, 0},
};

// Semitones the third theme lifts the key by.
const int KEY_LIFTS[] = {2, 3, 5};

struct Step {
    Section section;
    int bars;
};

// A long piece goes through the first round once, then the second round as often as it takes.
const Step FIRST_ROUND[] = {
    {Section::Intro, 4}, {Section::A, 8}, {Section::A, 8}, {Section::B, 8}, {Section::Breakdown, 8},
    {Section::Build, 4}, {Section::C, 8}, {Section::A, 8}, {Section::B, 8},
};
// Repeats every 36 bars, after the 64 of the first round.
const Step SECOND_ROUND[] = {
    {Section::A, 8}, {Section::B, 8}, {Section::Breakdown, 8}, {Section::Build, 4}, {Section::C, 8},
};

// Pieces shorter than this are jingles: one section.
constexpr int LONGEST_JINGLE = 15;
constexpr int OUTRO_BARS = 4;

// The lead's variations bar by bar through an eight-bar section, whose second four bars answer
// the first, one row per occurrence of the section; later occurrences draw their own.
const Variation PHRASES[3][8] = {
    {Variation::Plain, Variation::Answer, Variation::Plain, Variation::Cadence, Variation::Answer, Variation::Inverted,
     Variation::Late, Variation::Cadence},
    {Variation::Answer, Variation::Inverted, Variation::Late, Variation::Cadence, Variation::Backwards,
     Variation::Plain, Variation::Answer, Variation::Cadence},
    {Variation::Plain, Variation::Backwards, Variation::Answer, Variation::Cadence, Variation::Inverted,
     Variation::Late, Variation::Long, Variation::Cadence},
};

// Cuts sections to fit so that the bars add up to exactly `bars`. A loop of 70 keeps 4 for the
// outro, fills 64 with the first round, gives the remaining 2 to an A and then adds the outro.
std::vector<Step> sections(int bars, bool loop)
{
    std::vector<Step> steps;
    if (bars <= LONGEST_JINGLE) return {{Section::Theme, bars}};
    const int body = bars - (loop ? OUTRO_BARS : 0);
    int placed = 0;
    auto add = [&](const Step& s) {
        // Zero once the body is full, so the remaining steps of a round add nothing and the loop
        // below ends.
        const int n = std::min(s.bars, body - placed);
        if (n > 0) steps.push_back({s.section, n});
        placed += n;
    };
    for (const Step& s : FIRST_ROUND)
        add(s);
    while (placed < body)
        for (const Step& s : SECOND_ROUND)
            add(s);
    if (loop) steps.push_back({Section::Outro, OUTRO_BARS});
    return steps;
}

} // namespace

// The table is built on the first call and kept until the program ends, so the returned pointer
// stays valid. Null means an unknown name.
const Mood* findMood(const std::string& name)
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
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// Draws the second theme's chords and the first key lift, then goes through the sections. Each bar
// first gets the settings common to all sections, and the switch then overrides what its section
// does differently, so the common part must stay ahead of the switch.
std::vector<Bar> arrange(const Mood& mood, int bars, bool loop, dsp::Random& random)
{
    const std::vector<int>& first = mood.chords;
    size_t pick = size_t(random.next() * SECOND_THEMES.size());
    // Moves on by one when the draw hits the first theme's own progression, so the two themes
    // differ in harmony.
    if (SECOND_THEMES[pick] == first) pick = (pick + 1) % SECOND_THEMES.size();
    const std::vector<int>& second = SECOND_THEMES[pick];
    std::vector<int> third = first;
    // The third theme starts the first one's chords from another place: {0, 5, 2, 6} becomes {2,
    // 6, 0, 5}, and {0, 4} becomes {4, 0}. The remainder turns the shift into 0 for a single
    // chord.
    std::rotate(third.begin(), third.begin() + (third.size() > 2 ? 2 : 1) % third.size(), third.end());
    const size_t lift = size_t(random.next() * 3);
    const bool drums = mood.drums > 0;
    const int bassStyle = mood.drums == 2 ? 1 : 0;
    const int arp = mood.arp;

    std::vector<Bar> out;
    // Counts how often each section has come so far, indexed by the enum's value, so the array
    // must have room for every Section.
    int seen[8] = {};
    for (const Step& step : sections(bars, loop)) {
        const int occurrence = seen[int(step.section)]++;
        for (int i = 0; i < step.bars; ++i) {
            Bar b;
            b.section = step.section;
            b.occurrence = occurrence;
            b.index = i;
            b.length = step.bars;
            const bool secondHalf = i >= step.bars / 2;
            const bool answer = i % 8 >= 4; // the answering four bars of an eight-bar section
            // The last bar counts as well, so a section that was cut short still closes with a
            // fill.
            const bool phraseEnd = i % 8 == 7 || i == step.bars - 1;
            // The first three occurrences follow the table. Later ones close each group of four
            // bars with a cadence and draw the other bars from the first six values of Variation,
            // so reordering that enum changes long pieces.
            const Variation variation = occurrence < 3 ? PHRASES[occurrence][i % 8]
                                        : i % 4 == 3   ? Variation::Cadence
                                                       : Variation(int(random.next() * 6));
            b.variation = variation;
            b.chord = first[size_t(i) % first.size()];
            b.pad = mood.pad > 0;
            // Moves to another voicing halfway through an eight-bar section and again with each
            // occurrence: 0 then 1 the first time, 1 then 2 the second.
            b.padVoicing = (occurrence + (answer ? 1 : 0)) % 3;
            b.bassStyle = bassStyle;
            b.arpRate = arp;
            b.arpStyle = answer ? 2 : 0;
            // The answer drives on: busier drums, the bass in eighths.
            b.beat = drums ? (answer ? Beat::Busy : Beat::Groove) : Beat::None;
            if (answer && drums) b.bassStyle = 1;
            b.crash = drums && i == 0;
            b.fill = drums && phraseEnd;
            switch (step.section) {
            case Section::Theme:
                // Two bars of the plain tune, then two of its answer, and so on, replacing the
                // phrase table for jingles.
                b.variation = (i / 2) % 2 ? Variation::Answer : Variation::Plain;
                b.crash = b.fill = false;
                break;
            case Section::Intro:
                b.motif = -1;
                b.bass = secondHalf;
                b.arpRate = secondHalf ? arp : 0;
                b.beat = drums && secondHalf ? Beat::Sparse : Beat::None;
                b.crash = false;
                break;
            case Section::A:
                b.beat = drums && occurrence >= 2 ? Beat::Busy : b.beat;
                b.arpStyle = (b.arpStyle + occurrence) % 4;
                // Only keys rooted below 60 get the lift of an octave, which keeps the lead of
                // higher keys from climbing further.
                b.leadOctave = occurrence >= 2 && mood.root < 60 ? 1 : 0;
                break;
            case Section::B:
                b.chord = second[size_t(i) % second.size()];
                b.motif = 1;
                // Replaces the eighths set above for the answer: here the first four bars have the
                // syncopated bass and the answer the plain quarters.
                b.bassStyle = answer ? 0 : 2;
                b.arpStyle = answer ? 1 : 3;
                b.leadOctave = answer && mood.root < 60 ? 1 : 0;
                break;
            case Section::C:
                b.chord = third[size_t(i) % third.size()];
                // Successive occurrences take the next lift in turn: starting from 3 semitones,
                // the following ones get 5 and then 2.
                b.key = KEY_LIFTS[(lift + size_t(occurrence)) % 3];
                b.motif = 2;
                b.beat = drums ? Beat::Busy : Beat::None;
                // Doubles the arpeggio up to four notes a beat; a mood without one gets two.
                b.arpRate = arp ? std::min(4, arp * 2) : 2;
                b.arpStyle = 1;
                break;
            case Section::Breakdown:
                // The first theme's chords at half the pace, the drums and the bass resting.
                b.chord = first[size_t(i / 2) % first.size()];
                b.variation = Variation::Long;
                // The lead waits for the second half, then plays the first, second or third tune
                // depending on the occurrence.
                b.motif = secondHalf ? occurrence % 3 : -1;
                b.padLevel = 1.3;
                b.bass = secondHalf;
                b.arpRate = std::max(1, arp / 2);
                b.arpStyle = 2 + occurrence % 2;
                b.beat = drums && secondHalf ? Beat::Sparse : Beat::None;
                b.crash = false;
                break;
            case Section::Build:
                // Up to the next section: the dominant, the bass in eighths, a snare roll.
                b.chord = secondHalf ? 4 : first[0];
                b.motif = -1;
                b.pad = false;
                b.bassStyle = 1;
                b.arpRate = 4;
                b.arpStyle = occurrence % 2;
                b.beat = drums ? Beat::Roll : Beat::None;
                b.crash = false;
                // A fill would silence the last beat of the roll, which has to run through to the
                // next section.
                b.fill = false;
                break;
            // Only loops have this section. With the lead and the fill gone, it leads back into
            // the intro, where the lead rests too.
            case Section::Outro:
                b.motif = -1;
                b.arpStyle = 1;
                b.beat = drums ? Beat::Sparse : Beat::None;
                b.crash = false;
                b.fill = false;
                break;
            }
            out.push_back(b);
        }
    }
    return out;
}

} // namespace music
