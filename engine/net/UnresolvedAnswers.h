// The answers of a datagram host that wait in its send buffer while the system resolves a
// neighbour's address: one for each address at most, and MAX_WAITING in all, each taken to wait
// WAIT seconds (the system gives up on an address that does not answer after about three). So a
// flood of requests forged from the addresses of the host's own networks that nobody holds neither
// crowds the send buffer nor fills the system's table of neighbours, where every address the host
// sends to takes an entry; a real newcomer's machine answers at once and leaves the list.
#pragma once

#include <array>
#include <cstdint>

class UnresolvedAnswers
{
public:
    static constexpr int32_t MAX_WAITING = 64;
    static constexpr double WAIT = 3.0;

    // Whether an answer may go to the address (host order) at `now`: none waits for it, and fewer
    // than MAX_WAITING wait in all.
    bool mayWait(uint32_t address, double now) const;
    // An answer went to the address at `now`.
    void sent(uint32_t address, double now);
    // Answers taken to wait at `now`.
    int32_t waiting(double now) const;

private:
    struct Entry {
        uint32_t address = 0;
        bool bUsed = false;
        double since = 0.0;
    };
    // Whether the entry's answer is taken to wait still; a clock that went back ends every wait.
    static bool isWaiting(const Entry& e, double now) { return e.bUsed && now >= e.since && now - e.since < WAIT; }
    std::array<Entry, MAX_WAITING> entries{};
};
