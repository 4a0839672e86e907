// What the hazard tests share: the creature bench (its resources, the ship stand-in, the check
// that nothing looked up is missing) with the pictures and sounds the hazards look up, each made
// after its line of the content manifest, and small helpers to find what a peer holds.
#pragma once

#include "tests/game/enemies/creatures/CreatureBench.h"

#include <string>
#include <vector>

namespace hazardtest
{

using creaturetest::ShipStandIn;
using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

// The names the hazards and their effects look up, beyond the creatures'.
inline const std::vector<std::string>& hazardResources()
{
    static const std::vector<std::string> names = {
        // the bomb
        "bomb", "ringC", "explosionMissile", "glint",
        // the feather
        "featherLarge", "featherImpact", "flareSmall", "flareBig",
        // the fence
        "electroBeam1", "fenceEndpoint", "warningBeam", "plasmaMiss", "electricSpark1",
        // the turret
        "chaingunBase", "chaingunAnim", "tubePop", "impactIrons", "explosionMedium", "debrisPanel", "sparkB",
        // the energy pull
        "energyPull5"};
    return names;
}

struct HazardTest : creaturetest::CreatureTest {
    explicit HazardTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        addManifestResources(hazardResources());
        lookUpsFromHereOn();
    }

    // Each name as the content build makes it: a sound, a group of its members, or a sheet of its
    // frames.
    void addManifestResources(const std::vector<std::string>& names) { bench->addContent(names); }

    // The objects of the class among the layer's children, in order.
    template <class T> static std::vector<T*> childrenOf(ZeqBase* layer)
    {
        std::vector<T*> found;
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return found;
    }
    // Whether the peer still holds the object of that id (take the id while the object lives).
    bool alive(Peer peer, int32_t id) const { return bench->game->role(peer).lookupObject(id) != nullptr; }
};

} // namespace hazardtest
