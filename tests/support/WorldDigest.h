// What two peers of one game must agree on, taken at a point every peer reaches at the same place
// in the server's command stream: every registered object (class, id, the object it hangs under,
// its state, and what the calls set on every peer: health, damage stage, intangibility, owner,
// a player's score and lives), the controller's wave and kill count, and the shared generator.
// Positions are left out: every peer moves formations and shots on its own clock, so at the same
// place in the stream a client that heard it later has them further along.
// A digest hashes to one number for a quick check, and two digests name where they first differ:
// the object (class and id), the field and both values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NetRole;

namespace testsupport
{

struct DigestField {
    std::string name;
    std::string value;
};

struct DigestEntry {
    // 0 for what is no object (the shared generator).
    int32_t id = 0;
    std::string className;
    std::vector<DigestField> fields;
};

class WorldDigest
{
public:
    // The digest of the role's world (its registry and generator).
    static WorldDigest take(const NetRole& role);

    uint64_t hash() const;
    // Empty when the two agree; else the first difference, naming `nameA` and `nameB` as the
    // holders of the two values, e.g. "object 312 (Quoblin): health is 3 on server, 2 on client 1".
    static std::string firstDifference(const WorldDigest& a, const std::string& nameA, const WorldDigest& b,
                                       const std::string& nameB);

    // Objects by ascending id, then the shared generator.
    std::vector<DigestEntry> entries;
};

} // namespace testsupport
