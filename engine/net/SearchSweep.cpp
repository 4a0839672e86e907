// The senders a search asks straight, round by round.
#include "engine/net/SearchSweep.h"

#include "engine/net/NetSecret.h"

#include <algorithm>

namespace
{

// What sets the hash of a rank apart.
constexpr uint64_t RANK = 0x72616e6b;

} // namespace

void SearchSweep::heard(const NetAddress& from, uint64_t token)
{
    // Hashed from more than a proof is (the address, its port, a number and 64 bits more): under the
    // search's key of its proofs, a rank is never a proof.
    const uint64_t r = hashEndpoint(key, from, 0, RANK);
    Entry* farthest = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        Entry& e = kept[static_cast<size_t>(i)];
        if (e.rank == r && e.sender.address == from) {
            e.sender.token = token;
            e.heardRound = round;
            return;
        }
        if (!farthest || distance(e.rank) > distance(farthest->rank)) farthest = &e;
    }
    const Entry fresh{{from, token}, r, round};
    if (count < KEPT) {
        kept[static_cast<size_t>(count++)] = fresh;
    } else if (distance(r) < distance(farthest->rank)) {
        *farthest = fresh;
    }
}

int32_t SearchSweep::takeRound(Sender* out)
{
    // Senders not heard for ROUNDS_KEPT rounds go.
    const auto end = std::remove_if(kept.begin(), kept.begin() + count,
                                    [this](const Entry& e) { return round - e.heardRound >= ROUNDS_KEPT; });
    count = static_cast<int32_t>(end - kept.begin());
    ++round;
    const int32_t taken = std::min(count, PER_ROUND);
    std::partial_sort(kept.begin(), kept.begin() + taken, kept.begin() + count,
                      [this](const Entry& a, const Entry& b) { return distance(a.rank) < distance(b.rank); });
    for (int32_t i = 0; i < taken; ++i)
        out[i] = kept[static_cast<size_t>(i)].sender;
    if (taken > 0) mark = kept[static_cast<size_t>(taken - 1)].rank;
    return taken;
}
