// Answers waiting for their neighbours' addresses.
#include "engine/net/UnresolvedAnswers.h"

// Records waits in a fixed array whose ended entries are reused in place, so no clean-up runs.
// sent relies on mayWait having just agreed for the same address and time: with all entries
// waiting for others it records nothing.
bool UnresolvedAnswers::mayWait(uint32_t address, double now) const
{
    bool bRoom = false;
    for (const Entry& e : entries) {
        if (!isWaiting(e, now)) {
            bRoom = true;
        } else if (e.address == address) {
            return false;
        }
    }
    return bRoom;
}

void UnresolvedAnswers::sent(uint32_t address, double now)
{
    for (Entry& e : entries) {
        if (!isWaiting(e, now) || e.address == address) {
            e = Entry{address, true, now};
            return;
        }
    }
}

int32_t UnresolvedAnswers::waiting(double now) const
{
    int32_t n = 0;
    for (const Entry& e : entries)
        n += isWaiting(e, now) ? 1 : 0;
    return n;
}
