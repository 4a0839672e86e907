// The level model on one machine: the rail's measurements and queries, the parallax cameras, the
// spawned-object list by sequence, the trigger order after loading, the look-ups by editor UID
// and the editor references of packets, edits passed along a cycle of references, the classes'
// ids, and the level file's reader refusing damaged bytes and levels that fail a check.
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Camera.h"
#include "game/level/CameraRail.h"
#include "game/level/GameControllerView.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"
#include "game/level/model/LevelFile.h"
#include "game/level/model/Scenery.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace level_model_test
{

// A level made as the level editor makes one, with a rail through the given points and types.
struct LevelBed {
    // The member initialisers run before this body, so level already exists although it is
    // declared further down. The layers must be made first because tests index level->layers and
    // add children to them.
    LevelBed() { level->createLayers(); }
    // Appends to the end of the rail list, so the order of the calls is the order of the nodes
    // along the rail. The level's tree takes the node in; the returned pointer is for setting
    // fields and must not be deleted by the caller.
    EditorCameraRailNode* node(const V3& at, int32_t type = 0)
    {
        auto* n = new EditorCameraRailNode;
        n->position = at;
        n->nodeType = type;
        // One counter serves node, trigger and add, so UIDs are unique within a bed and follow the
        // order of creation from 1. Tests that expect "@1" or "@2" in a message depend on that
        // order.
        n->editorObjectUID = nextUid++;
        level->cameraRailNodeList->addChild(n);
        return n;
    }
    EditorTriggerPoint* trigger(float length)
    {
        auto* t = new EditorTriggerPoint;
        t->railActivationLength = length;
        t->editorObjectUID = nextUid++;
        level->triggerList->addChild(t);
        return t;
    }
    // T needs a default constructor and an editorObjectUID. The list can be a layer or one of the
    // level's lists, since both are reached here as ZeqBase. A test that wants a duplicate or
    // negative UID overwrites the one given here afterwards.
    template <class T> T* add(ZeqBase* list)
    {
        auto* o = new T;
        o->editorObjectUID = nextUid++;
        list->addChild(o);
        return o;
    }
    // The level's file bytes as our writer makes them.
    std::vector<uint8_t> bytes()
    {
        ObjectPacket file(PACKET_FILEFORM);
        // doPointer2 takes its pointer by reference, because the same call is able to fill it when
        // reading, so it needs a plain ZeqBase* variable and not the result of get().
        ZeqBase* root = level.get();
        file.doPointer2(root);
        return std::vector<uint8_t>(file.data(), file.data() + file.getLength());
    }
    std::unique_ptr<EditorLevel> level = std::make_unique<EditorLevel>();
    // Starts at 1, so the first object made in a bed has UID 1. The spoiled levels below use this
    // when they set a second object's UID to 1.
    int32_t nextUid = 1;
    // Objects that belong to no list of the level (a damaged level's), deleted with the bed.
    std::vector<std::unique_ptr<ZeqBase>> loose;
};

// Loads bytes through the game's reader; the reason when refused.
std::unique_ptr<EditorLevel> load(const std::vector<uint8_t>& bytes, std::string* reason = nullptr)
{
    UString why;
    // The reader hands back a raw pointer that this unique_ptr takes over; null means the bytes
    // were refused and why holds the cause.
    std::unique_ptr<EditorLevel> level(LevelFile::load(bytes.data(), static_cast<int32_t>(bytes.size()), why));
    // Written on success too, from a fresh string, so a caller that reuses one reason for several
    // loads never sees the message of an earlier one.
    if (reason) *reason = wideToUtf8(why);
    return level;
}

TEST(LevelModelTest, TheRailIsMeasuredAndQueriedAlongItsLiveNodes)
{
    LevelBed bed;
    // The legs are chosen for whole lengths: (0,0) to (30,40) is 50 by the 3-4-5 triangle, and
    // (30,40) to (30,100) is 60. The distances from the start are then 0, 50 and 110, and the last
    // node has length 0 because nothing follows it.
    EditorCameraRailNode* n[3] = {bed.node(V3(0, 0, 0)), bed.node(V3(30, 40, 0)), bed.node(V3(30, 100, 0))};
    // The index, lengthToNext and distanceFromStart of the nodes are worked out here, as is
    // cameraRail, so the checks below have to come after it.
    bed.level->postLoad();
    const float lengths[3] = {50, 60, 0}, distances[3] = {0, 50, 110};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n[i]->index, i);
        EXPECT_FLOAT_EQ(n[i]->lengthToNext, lengths[i]);
        EXPECT_FLOAT_EQ(n[i]->distanceFromStart, distances[i]);
    }
    // Distance 55 is 50 for the first leg plus 5 into the second, giving y = 40 + 5 = 45. 1000 is
    // past the end at 110 and stops at the last node, -5 stops at the first, and exactly 50 lands
    // on the middle node.
    const struct {
        float s;
        V3 at;
    } positions[] = {{55, V3(30, 45, 0)}, {1000, V3(30, 100, 0)}, {-5, V3(0, 0, 0)}, {50, V3(30, 40, 0)}};
    for (const auto& row : positions) {
        const V3 p = bed.level->getCameraRailPosition(row.s);
        EXPECT_FLOAT_EQ(p.x, row.at.x) << row.s;
        EXPECT_FLOAT_EQ(p.y, row.at.y) << row.s;
        EXPECT_FLOAT_EQ(p.z, row.at.z) << row.s;
    }
    // (15,20) is the middle of the first leg, sqrt(15*15 + 20*20) = 25 from the start. The rail
    // lies flat at z = 0, so the point's z of 7 does not move the nearest place along it.
    EXPECT_FLOAT_EQ(bed.level->getNearestRailDistance(V3(15, 20, 7)), 25.0f);
    // The rail the controller drives has the same numbers.
    ASSERT_EQ(bed.level->cameraRail.count(), 3);
    // cameraRail keeps nodes of its own beside the editor's nodes, so both sets of numbers have to
    // be checked.
    EXPECT_FLOAT_EQ(bed.level->cameraRail.node(2)->distanceFromStart, 110.0f);
}

TEST(LevelModelTest, WaveNodesNumberTheWavesAndAnEmptyRailGivesTheOrigin)
{
    LevelBed bed;
    // No live node: the origin, not a stop.
    const V3 none = bed.level->getCameraRailPosition(10.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    // With no node at all there is nothing to fall back on, so the result is null; a rail with
    // nodes answers an unknown wave differently, as the end of this test shows.
    EXPECT_EQ(bed.level->findWaveStartNode(0), nullptr);
    // A node of type 2 opens the next wave and belongs to it. The count starts at -1: type 0
    // leaves it at -1, type 2 makes it 0, type 0 keeps 0, and the second type 2 makes it 1.
    const int32_t types[] = {0, 2, 0, 2};
    const int32_t waves[] = {-1, 0, 0, 1};
    std::vector<EditorCameraRailNode*> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(bed.node(V3(0, 10.0f * i, 0), types[i]));
    // Two nodes in one place are passed over.
    nodes.push_back(bed.node(V3(0, 30, 0)));
    // The nodes stand at y = 0, 10, 20, 30 and 30, so the rail is 30 long and its last leg has
    // length 0.
    bed.level->postLoad();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i]->waveIndex, waves[i]) << i;
        EXPECT_EQ(bed.level->cameraRail.node(i)->waveInPlanet, waves[i]) << i;
    }
    // 35 is beyond the total of 30, so the query runs through the leg of length 0 and must still
    // end at y = 30.
    const V3 end = bed.level->getCameraRailPosition(35.0f);
    EXPECT_FLOAT_EQ(end.y, 30.0f);
    // The point lies right beside the two nodes that share a place. Projecting onto a leg of
    // length 0 would divide 0 by 0 and give NaN, which isfinite catches.
    EXPECT_TRUE(std::isfinite(bed.level->getNearestRailDistance(V3(1, 30, 0))));
    EXPECT_EQ(bed.level->findWaveStartNode(1), nodes[3]);
    // No node opens wave 7, so the last node of the rail is returned instead of null.
    EXPECT_EQ(bed.level->findWaveStartNode(7), nodes[4]);
}

TEST(LevelModelTest, TheLayerCamerasFollowTheLevelCameraByTheirParallax)
{
    LevelBed bed;
    // The rear parallax layer scales x and y by 0.5, so (100, -40) becomes (50, -20), while z
    // stays at -400. The target gets the same x and y as the eye, which keeps the layer's camera
    // looking straight ahead.
    bed.level->setCameraPosition(V3(100, -40, -400));
    Camera* rear = bed.level->layers[EditorLevel::LAYER_REARPARALLAX]->camera;
    EXPECT_FLOAT_EQ(rear->eye.x, 50.0f);
    EXPECT_FLOAT_EQ(rear->eye.y, -20.0f);
    EXPECT_FLOAT_EQ(rear->eye.z, -400.0f);
    EXPECT_FLOAT_EQ(rear->target.x, 50.0f);
    EXPECT_FLOAT_EQ(rear->target.y, -20.0f);
    Camera* front = bed.level->layers[EditorLevel::LAYER_FRONTPARALLAX]->camera;
    // The front parallax layer scales by 2, so 100 becomes 200 and the layer moves faster than the
    // level. The level's own camera below keeps the unscaled 100.
    EXPECT_FLOAT_EQ(front->eye.x, 200.0f);
    EXPECT_EQ(bed.level->levelCamera()->eye.x, 100.0f);
    // No role is current yet, so there is no play camera to take a roll from and it stays 0. This
    // is the baseline for the second half of the test.
    EXPECT_EQ(rear->roll, 0.0f);

    // Under a role, the layers roll with the play camera of that role's world (its shake).
    struct ShakingRole : NetRoleBase {
        ShakingRole() : NetRoleBase(true) {}
        void registerObject(ZeqBase*, int32_t) override {}
        void unregisterObject(ZeqBase*) override {}
        ZeqBase* findObject(int32_t) override { return nullptr; }
        ZeqBase* lookupObject(int32_t) const override { return nullptr; }
        void sendRPC(RPC&) override {}
        void netDeleteObject(ZeqBase*) override {}
    } role;
    struct ShakingView : GameControllerView {
        // 0.25 has an exact float value, so the layers can be compared with EXPECT_EQ further
        // down.
        float playCameraRoll() const override { return 0.25f; }
    };
    // The role has to be current before the view is made. Nothing passes the view to the level, so
    // setCameraPosition can find it only through the current role's world.
    NetRoleBase::setCurrent(&role);
    {
        // The inner block ends the view's life while its role is still current.
        ShakingView view;
        bed.level->setCameraPosition(V3(100, -40, -400));
    }
    // role is a local of this test, so the global pointer to it must be cleared before the test
    // returns.
    NetRoleBase::setCurrent(nullptr);
    // The roll was copied into the layer cameras during setCameraPosition, so it is still there
    // although the view is gone.
    for (EditorLayer* layer : bed.level->layers)
        EXPECT_EQ(layer->camera->roll, 0.25f);

    // The controller takes the layers out of the level.
    ZeqBase* taken = bed.level->takeParallaxLayer(EditorLevel::LAYER_REAR);
    EXPECT_EQ(taken->parent, nullptr);
    delete taken;
    // Clears the array entry so that the level is not left with a pointer to the deleted layer.
    bed.level->layers[EditorLevel::LAYER_REAR] = nullptr;
}

TEST(LevelModelTest, SpawnedObjectsAreKeptBySequence)
{
    A99Object placement;
    ZeqBase a, b, c;
    // The sequence is an index: storing at 3 grows the list to 4 entries and leaves 0, 1 and 2
    // empty. The count is therefore the highest sequence plus one and not the number of objects
    // held.
    placement.runtime_addSpawnedObject(3, &a);
    EXPECT_EQ(placement.spawnedCount(), 4);
    EXPECT_EQ(placement.runtime_getSpawnedObject(3), &a);
    // Sequence 1 is inside the list but was never filled. Asking for such a gap is fatal rather
    // than answered with null, so callers need not test the result.
    EXPECT_FATAL(placement.runtime_getSpawnedObject(1), "result!=NULL");
    placement.runtime_addSpawnedObject(1, &b);
    // A second object under the same sequence replaces the first, so the count stays at 4 and the
    // look-up gives c and no longer b.
    placement.runtime_addSpawnedObject(1, &c);
    EXPECT_EQ(placement.spawnedCount(), 4);
    EXPECT_EQ(placement.runtime_getSpawnedObject(1), &c);

    A99Object two;
    two.runtime_addSpawnedObject(0, &a);
    two.runtime_addSpawnedObject(1, &b);
    // Sequence 2 is past the end of a list of two, which is fatal with a message of its own,
    // distinct from the one for a gap.
    EXPECT_FATAL(two.runtime_getSpawnedObject(2), "Spawnsequence 2 requested, only 2 present.");
    two.editorObjectUID = 17;
    // A negative sequence is refused when storing, and the message carries the placement's UID so
    // that the object can be found in the editor.
    EXPECT_FATAL(two.runtime_addSpawnedObject(-1, &a), "editor UID 17");
    // An abstract placement spawns nothing.
    int32_t sequence = 0;
    // The sequence is passed by reference, hence the variable. A99Object itself has no object to
    // spawn, so calling this on the plain class is fatal.
    EXPECT_FATAL(two.spawnInGameObject(sequence), "Cannot spawn abstract object.");
}

TEST(LevelModelTest, TriggersSortByLengthAndEqualLengthsKeepTheirOrder)
{
    LevelBed bed;
    bed.node(V3());
    bed.node(V3(0, 10, 0));
    // The lengths are 30, 10, 30, 20, 10. Sorted they are 10, 10, 20, 30, 30, and among equals the
    // earlier one stays in front: t[1] before t[4], and t[0] before t[2]. A sort that is not
    // stable could swap either pair.
    EditorTriggerPoint* t[] = {bed.trigger(30), bed.trigger(10), bed.trigger(30), bed.trigger(20), bed.trigger(10)};
    for (EditorTriggerPoint* trigger : t)
        trigger->bFired = true;
    bed.level->postLoad();
    std::vector<ZeqBase*> order;
    // The order is read from the list itself, because postLoad rearranges the children of
    // triggerList. The cast is needed as next has a base type of the list.
    for (ZeqBase* c = bed.level->triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<ZeqBase*>{t[1], t[4], t[3], t[0], t[2]}));
    bed.level->resetTriggers();
    for (EditorTriggerPoint* trigger : t)
        EXPECT_FALSE(trigger->bFired);
}

TEST(LevelModelTest, LookUpsByUidFindOnlyWhatTheSearchReaches)
{
    // Collects the log lines that are searched further down, so it has to exist before the
    // look-ups run.
    testsupport::NetTestEngine engine("LookUpsByUid");
    LevelBed bed;
    auto* scenery = bed.add<Scenery>(bed.level->layers[EditorLevel::LAYER_FRONT]);
    auto* zone = bed.add<EditorZone>(bed.level->miscList);
    auto* trigger = bed.trigger(5);
    // One level deeper: not reached.
    auto* deep = new EditorZone;
    deep->editorObjectUID = 99;
    // deep is a child of zone and so a grandchild of miscList. The search looks at the direct
    // children of layers and lists, which leaves UID 99 unfound in the checks below.
    zone->addChild(deep);
    // A UID held twice: the layer's object comes first.
    auto* twin = bed.add<EditorCollisionCircle>(bed.level->collisionList);
    twin->editorObjectUID = scenery->editorObjectUID;

    EXPECT_EQ(EditorLevel::findEditorObjectByUID(bed.level->miscList, zone->editorObjectUID), zone);
    // The typed look-up checks the class as well as the UID: the zone has the right UID but is no
    // trigger point, so the result is null.
    EXPECT_EQ(EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(bed.level->miscList, zone->editorObjectUID),
              nullptr);
    EXPECT_EQ(bed.level->findTriggerPointByUID(trigger->editorObjectUID), trigger);
    EXPECT_EQ(bed.level->findTriggerPointByUID(zone->editorObjectUID), nullptr);
    EXPECT_EQ(bed.level->findSceneryByUID(scenery->editorObjectUID), scenery);
    EXPECT_EQ(bed.level->findSceneryByUID(zone->editorObjectUID), nullptr);
    EXPECT_EQ(bed.level->findReferencedObject(scenery->editorObjectUID), scenery);
    EXPECT_EQ(bed.level->findReferencedObject(99), nullptr);
    // A failed look-up for the zone's UID must leave a trace in the log. The lines are scanned for
    // the text and not compared by position, as other messages may stand around it.
    bool bLogged = false;
    for (const std::string& line : engine.logLines())
        bLogged = bLogged ||
                  line.find("Cannot find editor UID " + std::to_string(zone->editorObjectUID)) != std::string::npos;
    EXPECT_TRUE(bLogged);

    // A reference travels as the UID; one that names nothing is damaged data.
    Packet out(PACKET_NETWORK, 64);
    EditorObject* named = zone;
    // The same call writes or reads depending on the packet's direction. The UID of zone goes in
    // first and a bare 99 second, and they have to be read back in that order.
    bed.level->kz3SerializeEditorObject2(out, named);
    int32_t unknown = 99;
    out.doVarInt(unknown);
    out.rewindToRead();
    EditorObject* read = nullptr;
    bed.level->kz3SerializeEditorObject2(out, read);
    EXPECT_EQ(read, zone);
    EXPECT_FALSE(out.hasReadError());
    // read still points at zone from the first call, so a null afterwards shows that the unknown
    // UID cleared it. The packet is marked as failed, which lets the caller refuse the data
    // instead of stopping the game.
    bed.level->kz3SerializeEditorObject2(out, read);
    EXPECT_EQ(read, nullptr);
    EXPECT_TRUE(out.hasReadError());
    EditorObject* nothing = nullptr;
    Packet again(PACKET_NETWORK, 64);
    // Writing a null reference is a mistake of the caller and not damaged data, so it is fatal
    // while the unknown UID above was only a read error.
    EXPECT_FATAL(bed.level->kz3SerializeEditorObject2(again, nothing), "obj!=NULL");
}

TEST(LevelModelTest, AnEditRunsOncePerObjectAlongACycleOfReferences)
{
    LevelBed bed;
    EditorTriggerPoint* a = bed.trigger(1);
    EditorTriggerPoint* b = bed.trigger(2);
    // a names b and b names a. An edit that is passed along references without remembering where
    // it has been would go round this pair without end.
    a->pSpawned[0].set(b);
    b->pSpawned[0].set(a);
    a->position = V3(5, 6, 0);
    a->announceEdit();
    // Starts from the other object of the pair, through moveBy. A move by zero still has to get
    // through the cycle and return.
    b->moveBy(0, 0, 0);
    // Reaching this line is the result: both calls came back.
    SUCCEED();
}

TEST(LevelModelTest, ClassesAreRegisteredUnderTheirIds)
{
    // The names carry the class ids that stand in level files: _cb01761f is the id found, low byte
    // first, at the start of the file in the good-file test. Changing one would make existing
    // files unreadable. Rows with a null record are checked for being registered, but not for
    // which record they give.
    const struct {
        const char16_t* name;
        ClassRecord* record;
    } rows[] = {{u"_cb01761f", EditorLevel::staticClass()},
                {u"_a6361220", Scenery::staticClass()},
                {u"_31f2d51e", EditorObject::staticClass()},
                {u"_1169646a", A99Object::staticClass()},
                {u"_caff5164", EditorLayer::staticClass()},
                {u"_1d0b6cbe", EditorCameraRailNode::staticClass()},
                {u"_985d135c", RailActivation::staticClass()},
                {u"_06fc5b05", EditorTriggerPoint::staticClass()},
                {u"_5bb1cfb9", EditorZone::staticClass()},
                {u"_5fa261e5", EditorCollisionCircle::staticClass()},
                {u"_04a77e06", nullptr},
                {u"_0390b7c7", nullptr},
                {u"_9f4a1385", nullptr}};
    for (const auto& row : rows) {
        ClassRecord* found = RuntimeClassManager::getInstance()->findClassName(row.name);
        ASSERT_NE(found, nullptr) << wideToUtf8(row.name);
        if (row.record) {
            EXPECT_EQ(found, row.record) << wideToUtf8(row.name);
        }
    }
}

// A level that passes the checks: four layers, six lists, a rail, a trigger naming a zone.
LevelBed& goodLevel(LevelBed& bed)
{
    // The order of creation fixes the UIDs: rail nodes 1 and 2, zone 3, trigger 4, scenery 5,
    // circle 6. The expected messages below quote some of them, so a new object belongs at the
    // end.
    bed.node(V3());
    bed.node(V3(0, 100, 0), 2);
    auto* zone = bed.add<EditorZone>(bed.level->miscList);
    // The trigger's length of 40 lies within the rail's length of 100, and its first slot names
    // the zone, a reference the reader must resolve.
    bed.trigger(40)->pSpawned[0].set(zone);
    bed.add<Scenery>(bed.level->layers[EditorLevel::LAYER_FRONT]);
    bed.add<EditorCollisionCircle>(bed.level->collisionList);
    // Returns the same bed so that a call can be chained, as in goodLevel(bed).bytes().
    return bed;
}

// The index counts from 0 while UIDs count from 1, so railNode(b, 0) appears as @1 in messages.
// The walk does not check for the end of the list: index must be below the number of nodes.
EditorCameraRailNode* railNode(LevelBed& bed, int index)
{
    ZeqBase* node = bed.level->cameraRailNodeList->getFirstChild();
    for (int i = 0; i < index; ++i)
        node = static_cast<ZeqBase*>(node->next);
    return static_cast<EditorCameraRailNode*>(node);
}

Scenery* sceneryOf(LevelBed& bed)
{
    // goodLevel puts a single Scenery into the front layer, which makes this cast of the first
    // child valid. Use it only on a bed filled by goodLevel.
    return static_cast<Scenery*>(bed.level->layers[EditorLevel::LAYER_FRONT]->getFirstChild());
}

TEST(LevelModelTest, AGoodFileLoadsAndStartsWithTheLevel)
{
    LevelBed bed;
    const std::vector<uint8_t> bytes = goodLevel(bed).bytes();
    ASSERT_GE(bytes.size(), 5u);
    // After a first byte of 0x01 comes the level's class id 0xcb01761f with its low byte first: 1f
    // 76 01 cb. Other tests overwrite the four bytes at offset 1 for this reason.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
              (std::vector<uint8_t>{0x01, 0x1f, 0x76, 0x01, 0xcb}));
    std::string reason;
    std::unique_ptr<EditorLevel> level = load(bytes, &reason);
    ASSERT_NE(level, nullptr) << reason;
    // The rail is not checked for being in the file but for being ready after loading: the reader
    // has already built cameraRail from the two nodes.
    EXPECT_EQ(level->cameraRail.count(), 2);
    auto* trigger = dynamic_cast<EditorTriggerPoint*>(level->triggerList->getFirstChild());
    ASSERT_NE(trigger, nullptr);
    // The slot must lead to the zone of the newly loaded level, which shows that the reference
    // survived writing and reading.
    EXPECT_NE(dynamic_cast<EditorZone*>(trigger->slot(0)), nullptr);
}

TEST(LevelModelTest, DamagedBytesAreRefusedWithTheirPlace)
{
    LevelBed bed;
    const std::vector<uint8_t> good = goodLevel(bed).bytes();
    // Cut at every length, and every byte flipped: refused or a level that passed its checks.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string reason;
        EXPECT_EQ(load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), &reason),
                  nullptr)
            << n;
        EXPECT_FALSE(reason.empty()) << n;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> flipped = good;
        // XOR with 0xff turns over all eight bits, so the byte is sure to differ from the good
        // one.
        flipped[i] ^= 0xff;
        std::string reason;
        std::unique_ptr<EditorLevel> level = load(flipped, &reason);
        // A changed byte may land in a plain value and leave a valid level, so loading is allowed
        // here. What is not allowed is a refusal without a reason.
        EXPECT_TRUE(level || !reason.empty()) << i;
    }
    // The bytes are laid over the good file at the offset. An id is read low byte first, so 78 56
    // 34 12 is reported as 0x12345678. A row without bytes cuts the file to at - 1, which for
    // good.size() means one byte short.
    const struct {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    } rows[] = {
        {"unknown class id", 1, {0x78, 0x56, 0x34, 0x12}, "byte 1: class id 0x12345678 names no class"},
        {"a class that is no level class", 1, {0x45, 0x65, 0x72, 0x30}, "byte 1: class Context is not a level class"},
        {"truncated", good.size(), {}, "the data ends"},
    };
    for (const auto& row : rows) {
        std::vector<uint8_t> bad = good;
        if (row.bytes.empty())
            bad.resize(row.at - 1);
        else
            std::copy(row.bytes.begin(), row.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(row.at));
        std::string reason;
        EXPECT_EQ(load(bad, &reason), nullptr) << row.name;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
    }
}

TEST(LevelModelTest, LevelsThatFailACheckAreRefusedWithTheReason)
{
    // Each row damages a fresh good level in one way and expects its own part of the message, so a
    // level refused for another cause fails the row. The doubled UID is 1, which the first rail
    // node already has.
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; what they
        // change, they reach through the bed.
        void (*spoil)(LevelBed&);
        const char* reason;
    } rows[] = {
        {"one rail node", [](LevelBed& b) { delete b.level->cameraRailNodeList->getLastChild(); },
         "the rail has 1 live nodes"},
        {"a UID twice", [](LevelBed& b) { b.add<EditorZone>(b.level->miscList)->editorObjectUID = 1; },
         "editorObjectUID is used twice"},
        {"a negative UID", [](LevelBed& b) { b.add<EditorZone>(b.level->miscList)->editorObjectUID = -1; },
         "editorObjectUID is negative"},
        {"a node type outside its count",
         [](LevelBed& b) {
             static_cast<EditorCameraRailNode*>(b.level->cameraRailNodeList->getFirstChild())->nodeType = 3;
         },
         "nodeType is 3, not 0 to 2"},
        {"a slot naming scenery",
         [](LevelBed& b) {
             // Slot 3 is given the scenery of the front layer. The object exists and its UID is
             // valid, so the refusal is about what a slot may name and not about a missing target.
             static_cast<EditorTriggerPoint*>(b.level->triggerList->getFirstChild())
                 ->pSpawned[3]
                 .set(b.level->layers[EditorLevel::LAYER_FRONT]->getFirstChild());
         },
         "pSpawned3 names @"},
        {"an object the search cannot reach",
         [](LevelBed& b) {
             // The same shape as in the look-up test: a zone below a zone. It can be written and
             // read, but a search by UID would not find it, so the level is refused.
             auto* deep = new EditorZone;
             deep->editorObjectUID = 500;
             b.level->miscList->getFirstChild()->addChild(deep);
         },
         "@500 (EditorZone): not a direct child of a layer or list"},
        {"an object read before the loose object that holds it",
         [](LevelBed& b) {
             // The trigger names the child first, then its holder, which takes it in when read.
             auto* holder = new EditorZone;
             holder->editorObjectUID = 600;
             auto* held = new EditorZone;
             held->editorObjectUID = 601;
             holder->addChild(held);
             // Only the holder goes into loose: held is its child and is deleted with it.
             b.loose.emplace_back(holder);
             auto* trigger = static_cast<EditorTriggerPoint*>(b.level->triggerList->getFirstChild());
             // Slots are read in order, so held is met in slot 1 while it has no parent yet, and
             // gets one only when slot 2 brings in the holder. A check made at the first meeting
             // would see a different tree from the final one.
             trigger->pSpawned[1].set(held);
             trigger->pSpawned[2].set(holder);
         },
         "@601 (EditorZone): not a direct child of a layer or list"},
        {"a missing list", [](LevelBed& b) { b.level->bezierList = nullptr; }, "bezierList is not set"},
        // Numbers that would stop the rail, its triggers or its waves for good.
        {"a rail node far beyond the level", [](LevelBed& b) { railNode(b, 1)->position.y = 3e38f; },
         "@2 (EditorCameraRailNode): position.y is 3e+38, outside -1e+06 to 1e+06"},
        {"a rail node at no number", [](LevelBed& b) { railNode(b, 0)->position.x = std::nanf(""); },
         "@1 (EditorCameraRailNode): position.x is not a finite number"},
        {"a camera speed below 0", [](LevelBed& b) { railNode(b, 0)->cameraSpeed = -1000.0f; },
         "cameraSpeed is -1000, outside 10 to 100000"},
        {"a camera speed of no number", [](LevelBed& b) { railNode(b, 0)->cameraSpeed = std::nanf(""); },
         "cameraSpeed is not a finite number"},
        {"a zoom of 0", [](LevelBed& b) { railNode(b, 1)->cameraZoomFactor = 0.0f; },
         "cameraZoomFactor is 0, outside 0.25 to 4"},
        {"an endless zoom", [](LevelBed& b) { railNode(b, 1)->cameraZoomFactor = INFINITY; },
         "cameraZoomFactor is not a finite number"},
        {"a trigger length of no number",
         [](LevelBed& b) {
             static_cast<EditorTriggerPoint*>(b.level->triggerList->getFirstChild())->railActivationLength =
                 std::nanf("");
         },
         "railActivationLength is not a finite number"},
        {"a zone radius of no number",
         [](LevelBed& b) { static_cast<EditorZone*>(b.level->miscList->getFirstChild())->zoneRadius = std::nanf(""); },
         "(EditorZone): zoneRadius is not a finite number"},
        {"a negative circle radius",
         [](LevelBed& b) {
             static_cast<EditorCollisionCircle*>(b.level->collisionList->getFirstChild())->circleRadius = -5.0f;
         },
         "circleRadius is -5, outside 0 to 1e+06"},
        {"a parallax of no number",
         [](LevelBed& b) { b.level->layers[EditorLevel::LAYER_REAR]->parallaxScaling.x = -INFINITY; },
         "(EditorLayer): parallaxScaling.x is not a finite number"},
    };
    for (const auto& row : rows) {
        // A new bed for each row keeps the damage of one row out of the next and starts the UIDs
        // at 1 again.
        LevelBed bed;
        goodLevel(bed);
        row.spoil(bed);
        std::string reason;
        EXPECT_EQ(load(bed.bytes(), &reason), nullptr) << row.name;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
    }
}

TEST(LevelModelTest, RailSpeedZoomParallaxAndScaleMustBeOnesTheGameCanPlayAndDraw)
{
    // Each row sets one value on a good level; an empty reason means the level loads.
    const struct {
        // Empty names belong to the row before them; the value in the failure text tells them
        // apart. The limits themselves pass, as the rows for MIN_SPEED, MIN_ZOOM and MAX_ZOOM
        // show. Scale is limited by its size with either sign, so -1.5 mirrors a picture and
        // loads, while parallax must be positive, so -1 is refused.
        const char* name;
        std::function<void(LevelBed&, float)> set;
        // NaN and both infinities are reported as no finite number and not as out of range. They
        // need that test of their own, as NaN compares false with both limits and would slip
        // through a check for being below or above them.
        float value;
        const char* reason;
    } rows[] = {
        {"a rail that stands", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, 0.0f,
         "@1 (EditorCameraRailNode): cameraSpeed is 0, outside 10 to 100000"},
        {"a rail that creeps", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, 1e-30f,
         "@1 (EditorCameraRailNode): cameraSpeed is 1e-30, outside 10 to 100000"},
        {"a rail that runs back", [](LevelBed& b, float v) { railNode(b, 1)->cameraSpeed = v; }, -50.0f,
         "@2 (EditorCameraRailNode): cameraSpeed is -50, outside 10 to 100000"},
        {"a speed of no number", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, std::nanf(""),
         "@1 (EditorCameraRailNode): cameraSpeed is not a finite number"},
        {"the slowest rail", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, CameraRail::MIN_SPEED, ""},
        {"the campaign's speeds", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, 40.0f, ""},
        {"", [](LevelBed& b, float v) { railNode(b, 0)->cameraSpeed = v; }, 65.0f, ""},
        {"a rail that gathers speed for minutes", [](LevelBed& b, float v) { railNode(b, 0)->cameraAcceleration = v; },
         0.01f, "@1 (EditorCameraRailNode): cameraAcceleration is 0.01, outside 1 to 100000"},
        {"a rail that never gathers speed", [](LevelBed& b, float v) { railNode(b, 1)->cameraAcceleration = v; }, 0.0f,
         "@2 (EditorCameraRailNode): cameraAcceleration is 0, outside 1 to 100000"},
        {"the campaign's acceleration", [](LevelBed& b, float v) { railNode(b, 0)->cameraAcceleration = v; }, 50.0f,
         ""},
        {"a zoom out past the camera's depth", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; },
         1e30f, "@2 (EditorCameraRailNode): cameraZoomFactor is 1e+30, outside 0.25 to 4"},
        {"a zoom into a speck", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; }, 1e-30f,
         "@2 (EditorCameraRailNode): cameraZoomFactor is 1e-30, outside 0.25 to 4"},
        {"a zoom of infinity", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; }, -INFINITY,
         "@2 (EditorCameraRailNode): cameraZoomFactor is not a finite number"},
        {"the campaign's zooms", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; }, 1.25f, ""},
        {"", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; }, CameraRail::MIN_ZOOM, ""},
        {"", [](LevelBed& b, float v) { railNode(b, 1)->cameraZoomFactor = v; }, CameraRail::MAX_ZOOM, ""},
        {"a picture of no size", [](LevelBed& b, float v) { sceneryOf(b)->scale.x = v; }, 0.0f,
         "(Scenery): scale.x is 0, outside 0.01 to 100 (either sign)"},
        {"a flat picture", [](LevelBed& b, float v) { sceneryOf(b)->scale.z = v; }, 0.0f,
         "(Scenery): scale.z is 0, outside 0.01 to 100 (either sign)"},
        {"a picture beyond every view", [](LevelBed& b, float v) { sceneryOf(b)->scale.y = v; }, -1e30f,
         "(Scenery): scale.y is -1e+30, outside 0.01 to 100 (either sign)"},
        {"a scale of no number", [](LevelBed& b, float v) { sceneryOf(b)->scale.y = v; }, std::nanf(""),
         "(Scenery): scale.y is not a finite number"},
        {"the campaign's scales", [](LevelBed& b, float v) { sceneryOf(b)->scale = V3(v, v, 1.0f); }, 0.35f, ""},
        {"", [](LevelBed& b, float v) { sceneryOf(b)->scale = V3(v, v, 1.0f); }, 8.0f, ""},
        {"a mirrored picture", [](LevelBed& b, float v) { sceneryOf(b)->scale.x = v; }, -1.5f, ""},
        {"a layer that never scrolls",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_REARPARALLAX]->parallaxScaling.x = v; }, 0.0f,
         "(EditorLayer): parallaxScaling.x is 0, outside 0.1 to 10"},
        {"a layer that runs off the numbers",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_FRONTPARALLAX]->parallaxScaling.y = v; }, 1e30f,
         "(EditorLayer): parallaxScaling.y is 1e+30, outside 0.1 to 10"},
        {"a layer scrolling the wrong way",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_REAR]->parallaxScaling.y = v; }, -1.0f,
         "(EditorLayer): parallaxScaling.y is -1, outside 0.1 to 10"},
        {"a parallax of no number",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_REAR]->parallaxScaling.x = v; }, INFINITY,
         "(EditorLayer): parallaxScaling.x is not a finite number"},
        {"the campaign's parallax",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_REARPARALLAX]->parallaxScaling = V3(v, v, 1); },
         0.5f, ""},
        {"",
         [](LevelBed& b, float v) { b.level->layers[EditorLevel::LAYER_FRONTPARALLAX]->parallaxScaling = V3(v, v, 1); },
         2.0f, ""},
    };
    for (const auto& row : rows) {
        LevelBed bed;
        goodLevel(bed);
        row.set(bed, row.value);
        std::string reason;
        std::unique_ptr<EditorLevel> level = load(bed.bytes(), &reason);
        // The value is part of the text because several rows share a setter or have no name, and
        // the number then tells which one failed.
        const std::string what = std::string(row.name) + " (" + wideToUtf8(formatString(u"%g", row.value)) + ")";
        // Tests for the empty C string, which marks a row whose level has to load.
        if (*row.reason == 0) {
            EXPECT_TRUE(level) << what << ": " << reason;
        } else {
            EXPECT_FALSE(level) << what;
            // A part of the message is compared, so rows can leave out the UID where it does not
            // matter.
            EXPECT_NE(reason.find(row.reason), std::string::npos) << what << ": " << reason;
        }
    }
}

TEST(LevelModelTest, AFileNeverMakesAGameControllerOrARegisteredObject)
{
    testsupport::NetTestEngine engine("NeverAController");
    LevelBed bed;
    std::vector<uint8_t> bytes = goodLevel(bed).bytes();
    // The level's class id turned into the controller's: refused before anything is made.
    const uint32_t controllerId = classIdOf(u"GameController");
    // Overwrites the class id behind the first byte. Only this copy of the bytes is changed; the
    // bed's level stays good and is used again below.
    std::memcpy(bytes.data() + 1, &controllerId, 4);
    std::string reason;
    EXPECT_EQ(load(bytes, &reason), nullptr);
    // A view that had been made, even for a moment, could show up as the current one. Null here,
    // together with the reason below, shows that the class was refused by its id.
    EXPECT_EQ(GameControllerView::current(), nullptr);
    EXPECT_NE(reason.find("not a level class"), std::string::npos) << reason;

    // An object the writer took for registered.
    ZeqBase* zone = bed.level->miscList->getFirstChild();
    // A UID other than -1 makes the writer treat the zone as a registered object and write it in
    // that form, which a level file may not contain.
    zone->objectUID = 5;
    const std::vector<uint8_t> registered = bed.bytes();
    // Put back as soon as the bytes are made, so that the zone counts as unregistered again when
    // the bed is destroyed.
    zone->objectUID = -1;
    EXPECT_EQ(load(registered, &reason), nullptr);
    EXPECT_NE(reason.find("registered"), std::string::npos) << reason;
}

} // namespace level_model_test
