// The campaign's level as the game reads it from the levels archive, on a server and its client:
// each section's triggers fired in rail order as the level wave fires them, the section's enemies
// cleared at its end as the wave's end clears them. Both peers build the same objects under the
// same ids, every section brings primary enemies, every placement class of the level spawns, and
// nothing in the level names what the game cannot find.
#include "engine/core/files/WadArchive.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/Enemy.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/placements/EditorEnemy.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace campaign_level_play_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// What the level wave sends for each trigger it passes: the trigger's UID, fired on every peer.
class RPCCampaignPlayFireTrigger : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCampaignPlayFireTrigger(ZeqBase* gc = nullptr, int32_t id = 0) : RPC(true, true, false, gc), uid(id) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
    }
    void execute() override
    {
        if (EditorLevel* level = EditorLevel::current())
            if (EditorTriggerPoint* trigger = level->findTriggerPointByUID(uid)) trigger->fire();
    }
    int32_t uid;
};

ZEQ_REGISTER_CLASS(RPCCampaignPlayFireTrigger, RPC);

constexpr int SECTIONS = 10;

// levels/editorstate.lev out of the levels archive that lies beside the test programs.
std::string campaignLevelBytes()
{
    const std::string wad = testsupport::readBytes("KZ5.dat.levels.hq2x");
    WadArchive archive(u"KZ5.dat.levels.hq2x");
    if (wad.empty() || !archive.parseDirectory(reinterpret_cast<const uint8_t*>(wad.data()), wad.size(),
                                               static_cast<int64_t>(wad.size())))
        return "";
    for (const WadEntry& entry : archive.entries) {
        const std::string name = wideToUtf8(entry.filename.c_str());
        if (name.size() < 15 || name.compare(name.size() - 15, 15, "editorstate.lev") != 0) continue;
        std::string out(static_cast<size_t>(entry.size), '\0');
        if (!archive.unpackEntry(entry, reinterpret_cast<const uint8_t*>(wad.data()) + entry.offset,
                                 reinterpret_cast<uint8_t*>(out.data())))
            return "";
        return out;
    }
    return "";
}

std::string classNameOf(const ZeqBase* o)
{
    return wideToUtf8(o->getClass()->getReadableName().c_str());
}

// The live enemies of a peer's enemy layers by class, and how many of them count for the wave.
struct EnemyCount {
    std::map<std::string, int> byClass;
    int primary = 0;
};

// With the members of the groups (the leader's children) and what the queues still hold.
void countEnemiesUnder(ZeqBase* parent, EnemyCount& count)
{
    for (ZeqBase* c = parent ? parent->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
        if (c->bDead) continue;
        if (auto* enemy = dynamic_cast<Enemy*>(c)) {
            ++count.byClass[classNameOf(enemy)];
            if (enemy->bRequired) ++count.primary;
        }
        countEnemiesUnder(c, count);
    }
}

EnemyCount enemiesOf(GameController* gc)
{
    EnemyCount count;
    for (int32_t n : {GameController::ENEMY_LAYER, GameController::ENEMY_BACK_LAYER})
        countEnemiesUnder(gc->layer(n), count);
    return count;
}

using CampaignLevelPlayTest = EnemyBenchTest;

TEST_F(CampaignLevelPlayTest, TheCampaignLevelFiresEverySectionAlikeOnServerAndClient)
{
    const std::string bytes = campaignLevelBytes();
    ASSERT_FALSE(bytes.empty()) << "no levels/editorstate.lev in the levels archive beside the tests";
    testsupport::addCreatureResources(*bench->game, 0);
    // The turrets' pictures and sound, the hazards' and the creatures', and the level's scenery, which the
    // level names by resource.
    bench->addContent({"chaingunBase", "chaingunAnim", "tubePop", "underwaterRock", "caveWallLower", "caveWallUpper",
                       "seaweed", "underwaterRockTrims", "caveTrims", "cavePlant", "vasePolyp", "tentacle", "crystal",
                       "jellyfish", "submarine", "ufoPilot", "airBubble", "warningStrip"});
    const Peer peers[2] = {Peer::SERVER, Peer::CLIENT};
    EditorLevel* levels[2] = {};
    for (int i = 0; i < 2; ++i)
        bench->game->on(peers[i], [&] {
            UString reason;
            levels[i] = LevelFile::load(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()), reason);
            ASSERT_NE(levels[i], nullptr) << wideToUtf8(reason.c_str());
            bench->gc(peers[i])->adoptLevel(levels[i]);
        });
    ASSERT_TRUE(levels[0] && levels[1]);
    const size_t logFrom = engine.logLines().size();

    std::set<std::string> spawnedClasses;
    for (int k = 0; k < SECTIONS; ++k) {
        const float from = levels[0]->findWaveStartNode(k)->distanceFromStart;
        const float to = levels[0]->findWaveStartNode(k + 1)->distanceFromStart;
        std::vector<int32_t> fired;
        for (ZeqBase* c = levels[0]->triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* trigger = static_cast<EditorTriggerPoint*>(c);
            if (trigger->railActivationLength < from || trigger->railActivationLength >= to) continue;
            bench->onServer(
                [&] { RPCCampaignPlayFireTrigger(bench->gc(Peer::SERVER), trigger->editorObjectUID).call(); });
            bench->step(4);
            fired.push_back(trigger->editorObjectUID);
        }
        EXPECT_GE(fired.size(), 3u) << "section " << k;
        // The spawners' queues let their last instances go.
        bench->step(40);
        bench->game->expectSameObjects();
        const EnemyCount server = enemiesOf(bench->gc(Peer::SERVER));
        const EnemyCount client = enemiesOf(bench->gc(Peer::CLIENT));
        EXPECT_EQ(server.byClass, client.byClass) << "section " << k;
        EXPECT_GT(server.primary, 0) << "section " << k;
        for (int i = 0; i < 2; ++i)
            for (int32_t uid : fired)
                EXPECT_TRUE(levels[i]->findTriggerPointByUID(uid)->bFired) << "section " << k << " peer " << i;
        for (const auto& [cls, n] : server.byClass)
            spawnedClasses.insert(cls);
        // The wave's end empties the enemy layers.
        bench->onServer([&] {
            for (int32_t n : {GameController::ENEMY_LAYER, GameController::ENEMY_BACK_LAYER})
                bench->gc(Peer::SERVER)->layer(n)->netDeleteChildren();
        });
        bench->step(2);
    }
    bench->game->expectSameObjects();

    // Every placement class of the level made its enemy, on both peers.
    std::set<std::string> placementClasses, madeClasses[2];
    for (int i = 0; i < 2; ++i)
        for (ZeqBase* c = levels[i]->miscList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* placement = dynamic_cast<EditorEnemy*>(c);
            if (!placement || !placement->canSpawn()) continue;
            placementClasses.insert(classNameOf(placement));
            if (placement->spawnedCount() > 0) madeClasses[i].insert(classNameOf(placement));
        }
    EXPECT_EQ(madeClasses[0], placementClasses);
    EXPECT_EQ(madeClasses[1], placementClasses);
    for (const char* runtime : {"Quoblin", "Quobling", "BossJellyfishScripted", "BossCaveSpitter"})
        EXPECT_TRUE(spawnedClasses.count(runtime)) << runtime;

    const std::vector<std::string> log = engine.logLines();
    for (size_t i = logFrom; i < log.size(); ++i)
        for (const char* bad : {"Cannot find editor UID", "Level error", "no navigator", "Cannot spawn"})
            EXPECT_EQ(log[i].find(bad), std::string::npos) << log[i];
}

} // namespace campaign_level_play_test
