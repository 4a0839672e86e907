// The world digest.
#include "support/WorldDigest.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace testsupport
{

namespace
{

// Always ten characters, so the buffer has room to spare.
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// The id of the nearest registered object above `o` (0: none).
int32_t registeredParent(const ZeqBase* o)
{
    // Unregistered objects on the way up are skipped, as they have no id to compare between peers.
    for (const ZeqBase* p = o->getParent(); p; p = p->getParent())
        if (p->isValidUID()) return p->objectUID;
    return 0;
}

// The tests are not exclusive: an object gets the fields of every type it matches. firstDifference
// pairs fields by position, so their order here must depend on nothing but the class.
DigestEntry entryOf(const ZeqBase& o)
{
    DigestEntry e;
    e.id = o.objectUID;
    e.className = N(o.getClass()->name);
    auto add = [&e](const char* name, const std::string& value) { e.fields.push_back(DigestField{name, value}); };
    auto number = [&add](const char* name, int64_t value) { add(name, std::to_string(value)); };
    add("class id", hex(o.getClass()->classId));
    number("parent", registeredParent(&o));
    number("state", o.state);
    if (const auto* g = dynamic_cast<const GameObject*>(&o)) {
        number("intangible", g->bIntangible);
        const ZeqBase* owner = g->playerOwner.get();
        // Written as an id, since pointers mean nothing on another peer; 0 stands for no owner.
        number("owner", owner ? owner->objectUID : 0);
    }
    if (const auto* enemy = dynamic_cast<const Enemy*>(&o)) {
        number("health", enemy->health.get());
        number("required", enemy->bRequired);
        number("optional", enemy->bOptional);
    }
    if (const auto* staged = dynamic_cast<const EnemyDamageStage*>(&o)) number("stage", staged->damageStage);
    if (const auto* player = dynamic_cast<const PlayerInfo*>(&o)) {
        add("name", N(player->name));
        number("score", player->score.get());
        number("lives", player->lives.get());
        number("food", player->foodCounter.get());
        number("missiles", player->missiles.get());
        number("out of lives", player->bOutOfLives);
    }
    if (const auto* gc = dynamic_cast<const GameController*>(&o)) {
        number("wave", gc->wave);
        number("kills in wave", gc->waveStatistics.enemiesKilled.get());
        number("kills in game", gc->gameStatistics.enemiesKilled.get());
    }
    return e;
}

// FNV-1a, byte by byte: the same number on every machine.
void mix(uint64_t& h, const std::string& text)
{
    // Unsigned, so that bytes above 127 mix alike whether or not plain char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Closes each text with a byte that UTF-8 never contains, so that "ab", "c" and "a", "bc" hash
    // differently.
    h ^= 0xFF;
    h *= 1099511628211ull;
}

std::string describe(const DigestEntry& e)
{
    // The generator's entry has no object id, so its name alone identifies it.
    if (e.id == 0) return e.className;
    return "object " + std::to_string(e.id) + " (" + e.className + ")";
}

} // namespace

WorldDigest WorldDigest::take(const NetRole& role)
{
    WorldDigest digest;
    std::vector<const ZeqBase*> objects;
    objects.reserve(role.objectMap.size());
    for (const auto& [id, o] : role.objectMap)
        objects.push_back(o);
    // Makes the digest independent of the map's own order; both the hash and the merge in
    // firstDifference need ascending ids.
    std::sort(objects.begin(), objects.end(),
              [](const ZeqBase* a, const ZeqBase* b) { return a->objectUID < b->objectUID; });
    for (const ZeqBase* o : objects)
        digest.entries.push_back(entryOf(*o));

    DigestEntry random;
    random.className = "NetRandom";
    random.fields.push_back(DigestField{"index", std::to_string(role.netRandom.index)});
    // The generator's words are hashed in order, so a difference in them shows as two short
    // hashes, not as the word that differs.
    uint64_t words = 14695981039346656037ull;
    for (uint32_t w : role.netRandom.state)
        mix(words, std::to_string(w));
    random.fields.push_back(DigestField{"state", hex(static_cast<uint32_t>(words ^ (words >> 32)))});
    // Shows that one peer has numbered more objects, even if those objects are gone again.
    random.fields.push_back(DigestField{"next object id", std::to_string(role.nextObjectUID)});
    digest.entries.push_back(random);
    return digest;
}

// Order counts, and so do field names. Equal hashes are a strong hint, not a proof;
// firstDifference compares the texts themselves.
uint64_t WorldDigest::hash() const
{
    uint64_t h = 14695981039346656037ull;
    for (const DigestEntry& e : entries) {
        mix(h, std::to_string(e.id));
        mix(h, e.className);
        for (const DigestField& f : e.fields) {
            mix(h, f.name);
            mix(h, f.value);
        }
    }
    return h;
}

std::string WorldDigest::firstDifference(const WorldDigest& a, const std::string& nameA, const WorldDigest& b,
                                         const std::string& nameB)
{
    // Entries are in id order with the generator last: walk both as a merge, so that an object
    // one side lacks is named as such and the rest still line up.
    size_t i = 0, j = 0;
    // Id 0 is the lowest number but marks the last entry, so it is given the highest key. With
    // objects 3 and 5 on one side and only 3 on the other, 5 then meets the generator, sorts
    // before it and is reported as lacking.
    auto key = [](const DigestEntry& e) { return e.id == 0 ? INT64_MAX : static_cast<int64_t>(e.id); };
    while (i < a.entries.size() || j < b.entries.size()) {
        // True when `b` is used up or `a` has the lower id. If `a` is used up instead, the next
        // test catches it before either list is read past its end.
        if (j == b.entries.size() || (i < a.entries.size() && key(a.entries[i]) < key(b.entries[j])))
            return describe(a.entries[i]) + " is on " + nameA + " but not on " + nameB;
        if (i == a.entries.size() || key(b.entries[j]) < key(a.entries[i]))
            return describe(b.entries[j]) + " is on " + nameB + " but not on " + nameA;
        const DigestEntry& x = a.entries[i];
        const DigestEntry& y = b.entries[j];
        // Checked before the fields, because different classes carry different lists that would
        // not line up.
        if (x.className != y.className)
            return "object " + std::to_string(x.id) + ": class is " + x.className + " on " + nameA + ", " +
                   y.className + " on " + nameB;
        // Runs to the longer list, so that a field only one side has is reported with "(none)" for
        // the other.
        for (size_t f = 0; f < std::max(x.fields.size(), y.fields.size()); ++f) {
            const std::string none = "(none)";
            const DigestField* fx = f < x.fields.size() ? &x.fields[f] : nullptr;
            const DigestField* fy = f < y.fields.size() ? &y.fields[f] : nullptr;
            if (fx && fy && fx->name == fy->name && fx->value == fy->value) continue;
            const std::string field = fx ? fx->name : fy->name;
            return describe(x) + ": " + field + " is " + (fx ? fx->value : none) + " on " + nameA + ", " +
                   (fy ? fy->value : none) + " on " + nameB;
        }
        ++i;
        ++j;
    }
    return {};
}

} // namespace testsupport
