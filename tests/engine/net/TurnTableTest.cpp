// The turns of 65,536 places: each place has one a spacing at most, whatever the others take.
#include "engine/net/TurnTable.h"

#include <gtest/gtest.h>

namespace
{

TEST(TurnTableTest, EachPlaceHasATurnASpacingWhateverTheOthersTake)
{
    TurnTable turns;
    // Every other place takes its turn, and again and again.
    for (int again = 0; again < 3; ++again) {
        for (uint32_t place = 0; place < (1u << 16); ++place) {
            if (place == 23016) continue;
            EXPECT_EQ(turns.take(static_cast<uint16_t>(place), 10.0, 1.0), again == 0);
        }
    }
    struct Step {
        const char* what;
        uint16_t place;
        double now;
        bool bTakes;
    };
    const Step steps[] = {
        {"a place that never had one, beside 65,535 that just did", 23016, 10.0, true},
        {"the same place before its spacing passed", 23016, 10.9, false},
        {"the same place once it passed", 23016, 11.0, true},
        {"another place then", 23017, 11.0, true},
        {"a place with the clock gone back", 23016, 5.0, true},
        {"and at the time it went back to, once more", 23016, 5.5, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(turns.take(s.place, s.now, 1.0), s.bTakes);
    }
}

} // namespace
