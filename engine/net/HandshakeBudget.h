// How many answers a server gives to connect requests that have not shown that their sender
// receives at its address: each source address has a small allowance that refills slowly, and all
// sources together a larger one that refills faster. A source that floods uses up its own
// allowance and no more, so a newcomer from another address still gets its answer; many forged
// sources together are held to the shared one, so answering them never crowds out the game. A
// source that sends back a valid token has shown that it receives, and has its allowance back at
// once: honest players of one address (copies behind one router) never run short.
//
// The sources are kept in a table of SOURCES entries; a source that finds no entry takes the one
// used longest ago among those it may take, and starts with a full allowance, so that no number of
// forged sources can grow the table or stop the shared allowance from counting.
#pragma once

#include <array>
#include <cstdint>

class HandshakeBudget
{
public:
    static constexpr int32_t SOURCES = 1024;
    // Entries a source's address may take; the table's other entries are out of its reach.
    static constexpr int32_t PROBES = 8;
    // Answers one source gets at once, and a second after that.
    static constexpr double SOURCE_BURST = 4.0;
    static constexpr double SOURCE_RATE = 0.5;
    // Answers all sources together get at once, and a second after that.
    static constexpr double SHARED_BURST = 256.0;
    static constexpr double SHARED_RATE = 2000.0;

    // Whether one more answer may go to `address` (host order) at `now` (seconds of a steady
    // clock); when it may, it is taken from the source's allowance and the shared one. A source
    // without allowance takes nothing from the shared one. `bOwnMachine`: a copy on this machine,
    // held to the shared allowance alone.
    bool admit(uint32_t address, double now, bool bOwnMachine = false);
    // The source sent back a valid token: its allowance is full again.
    void proven(uint32_t address);

private:
    struct Source {
        uint32_t address = 0;
        bool bUsed = false;
        double tokens = 0.0;
        double last = 0.0;
    };
    // The i-th of the PROBES entries the address may take.
    Source& probe(uint32_t address, int32_t i);
    // The entry of the address, taken (and filled) when it has none.
    Source& sourceOf(uint32_t address, double now);
    static void refill(double& tokens, double& last, double now, double burst, double rate);
    std::array<Source, SOURCES> sources{};
    double sharedTokens = SHARED_BURST;
    double sharedLast = 0.0;
    bool bSharedStarted = false;
};
