// How many answers each address has had in the datagram host's current take-in: a fixed table that
// a new take-in empties at once (entries carry the take-in they count for), so that no number of
// addresses grows it. An address that finds no entry among those it may take gets no answer: only a
// take-in that hears thousands of addresses fills the table, and each of them asks again.
#pragma once

#include <array>
#include <cstdint>

class TakeInAnswers
{
public:
    static constexpr int32_t ENTRIES = 4096;
    // Entries an address may take; the table's other entries are out of its reach.
    static constexpr int32_t PROBES = 16;

    // A new take-in: every address starts again from none.
    void startTakeIn();
    // Whether the address (host order) may have one more answer in this take-in, `most` in all;
    // counted when it may.
    bool admit(uint32_t address, int32_t most);

private:
    struct Entry {
        uint32_t address = 0;
        // The take-in the count is of; 0: never used.
        uint32_t takeIn = 0;
        int32_t count = 0;
    };
    std::array<Entry, ENTRIES> entries{};
    uint32_t takeIn = 1;
};
