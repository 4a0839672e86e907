// The answers of one take-in, by address.
#include "engine/net/TakeInAnswers.h"

void TakeInAnswers::startTakeIn()
{
    // After 2^32 take-ins the numbers come round: the table starts empty again.
    if (++takeIn == 0) {
        entries.fill(Entry{});
        takeIn = 1;
    }
}

bool TakeInAnswers::admit(uint32_t address, int32_t most)
{
    static_assert(ENTRIES == 1 << 12, "the hash keeps 12 bits");
    // Fibonacci hashing spreads neighbouring addresses over the table.
    const uint32_t start = (address * 0x9E3779B9u) >> 20;
    for (int32_t i = 0; i < PROBES; ++i) {
        Entry& e = entries[(start + static_cast<uint32_t>(i)) % ENTRIES];
        if (e.takeIn != takeIn) e = Entry{address, takeIn, 0};
        if (e.address != address) continue;
        if (e.count >= most) return false;
        ++e.count;
        return true;
    }
    return false;
}
