// The game controller's frame step and the services world objects call during play: queued
// objects, damage to every enemy, pickups beyond the screen edge, key drops, the visible area.
#include "game/session/GameController.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Enemy.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/level/LevelView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/session/Campaign.h"
#include "game/session/GameConfiguration.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/session/TestSwitches.h"
#include "game/shell/Global.h"
#include "game/waves/Wave.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace controllercalls
{

// Brings an object to local_queueObject on the receiving peers. The object travels as a pointer
// through the packet, so it has to be something the other side can resolve.
class RPCGameControllerQueueObject : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerQueueObject(ZeqBase* gc = nullptr, ZeqBase* o = nullptr) : RPC(true, true, false, gc), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doPointer(object);
    }
    void execute() override
    {
        // The pointer may be null after reading, or when the caller passed none; the call then
        // does nothing, which spares local_queueObject a test.
        if (object) static_cast<GameController*>(target)->local_queueObject(object);
    }
    ZeqBase* object;
};

// Carries a blow against the whole enemy list. local_damageAllEnemies lets just the server act on
// it, so other peers that receive the call ignore it.
class RPCGameControllerDamageAllEnemies : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerDamageAllEnemies(ZeqBase* gc = nullptr, GameObject* a = nullptr, int32_t n = 0, int32_t mask = 0,
                                      const V3& at = V3())
        : RPC(true, true, false, gc), attacker(a), amount(n), kindMask(mask), position(at)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doPointer(attacker);
        packet.doVarInt(amount);
        packet.doVarInt(kindMask);
        packet.doVector3Float16(position);
    }
    void execute() override
    {
        static_cast<GameController*>(target)->local_damageAllEnemies(attacker, amount, kindMask, position);
    }
    GameObject* attacker;
    int32_t amount;
    int32_t kindMask;
    V3 position;
};

} // namespace controllercalls

using namespace controllercalls;

ZEQ_REGISTER_CLASS(RPCGameControllerQueueObject, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerDamageAllEnemies, RPC);

// Empty by default, which makes createWaveObject take its waves from the campaign table. Setting
// it replaces that table for all waves except one started by the test switch.
GameController::WaveFactory GameController::waveFactory;
// spawnPowerup and spawnGift build through this hook; set to null, they still draw a position but
// create nothing.
GameController::PickupFactory GameController::pickupFactory = makeWeaponPickup;

namespace
{

// Integer halves of the screen in pixels (800 x 600 without a device).
void screenHalves(int32_t& w2, int32_t& h2)
{
    // Integer division drops an odd pixel: a width of 801 gives 400, and callers that double it
    // again work with 800.
    w2 = gameScreenWidth() / 2;
    h2 = gameScreenHeight() / 2;
}

bool keyWentDown(int32_t code)
{
    return zeq && zeq->pZeqInput && zeq->pZeqInput->wasKeyPressed(code);
}

bool keyWentUp(int32_t code)
{
    // A release shows as a key whose high bit was set in the previous state and which is not down
    // now. The code indexes the state table directly, so it must be a valid key code.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    return input && (input->previousKeyState[code] & 0x80) && !input->isKeyDown(code);
}

} // namespace

const TestSwitches& GameController::testSwitches()
{
    // Stands in while there is no global object, so callers can read the switches without a null
    // test. It is static because a reference to it is returned.
    static const TestSwitches none;
    return global ? global->testSwitches : none;
}

// Picks the class for the current wave number, creates the wave and prepares it for the network.
// The class comes from the test switch, the factory hook or the campaign table, in that order of
// precedence.
Wave* GameController::createWaveObject()
{
    const TestSwitches& switches = testSwitches();
    int32_t repeatIndex = 0;
    ClassRecord* record = nullptr;
    if (wave == 0 && switches.startWaveClassId != 0) {
        // The test switch's class plays the first wave, for its first time.
        record = RuntimeClassManager::getInstance()->findClassId(switches.startWaveClassId);
    } else if (wave >= 0 && wave <= LAST_WAVE) {
        if (waveFactory) {
            record = waveFactory(wave, repeatIndex);
        } else {
            const Campaign::WaveEntry& entry = Campaign::waveEntry(wave);
            repeatIndex = entry.repeatIndex;
            record = Campaign::findWaveClass(wave);
            // An autoplay run goes on past a wave whose class is not there by playing the plain
            // Wave class in its place; without autoplay the lookup further down reports the lack.
            if (!record && switches.autoplaying()) {
                ZEQ_LOG(u"Autoplay: wave %d (%s, 0x%08x) is not built; skipped.", wave, entry.className, entry.classId);
                record = Wave::staticClass();
            }
            // Otherwise the game stops, naming the class it lacks.
            if (!record) record = Campaign::waveClass(wave);
        }
    }
    // Reached with no class when the wave number lies outside 0 to LAST_WAVE, or when the class
    // named by the switch or the factory was not found.
    if (!record) ZEQ_ERROR(u"Unknown wave.");
    Wave* created = record->create<Wave>();
    THEROLE->registerObject(created, 0);
    // The controller link and the variant are set before the post-replicate calls, so that code
    // run by those calls can already read both.
    created->controllerLink.set(this);
    created->setVariant(repeatIndex);
    created->netCallPostReplicate();
    created->netCallPostReplicateTree();
    return created;
}

void GameController::onJoinedWithState()
{
    if (currentWave && !currentWave->isStandIn() && (state == STATE_WAVE_BUILD || state == STATE_PLAYING))
        currentWave->logFormation();
}

// One frame of play. The order matters: areas and enemy-free time first, then the wave, the
// server's work, the heading, the children, and last the rail, the clean-up of links and the test
// for the wave's end, which need the result of the children's tick.
void GameController::tickContents(double time, double dt)
{
    int32_t w2 = 0;
    int32_t h2 = 0;
    screenHalves(w2, h2);
    if (worldContext && worldContext->camera) computeWorldAreas(w2 * 2, h2 * 2, worldContext->camera->eye.z);

    // The count read here was gathered since the reset in the previous frame. It is then set back
    // to zero so that this frame's enemies are counted from nothing; resetting before the test
    // would make the enemy-free time grow even with enemies about.
    if (primaryEnemyCount == 0)
        timeWithoutPrimaryEnemies += dt;
    else
        timeWithoutPrimaryEnemies = 0.0;
    primaryEnemyCount = secondaryEnemyCount = 0;

    if (currentWave && state == STATE_PLAYING) currentWave->tick(time, dt);

    if (zeq && !zeq->bRelease) {
        // Outside release builds, holding F1 doubles the viewing distance and letting go restores
        // it. Both edges are read, so the camera is touched just on the frames where the key
        // changes.
        const bool bDown = keyWentDown(DIK_F1);
        const bool bUp = keyWentUp(DIK_F1);
        if (bDown) viewScale = 2.0f;
        if (bUp) viewScale = 1.0f;
        // The world camera takes the new distance at once.
        if ((bDown || bUp) && worldContext && worldContext->camera) {
            // The distance follows from the view's width: at zoom 1 and 800 pixels, pressing gives
            // 1 * 2 * 800 * -0.5 = -800 and releasing gives -400. A blend duration of zero makes
            // the change immediate.
            auto* key = new GameCamera(V3(0.0f, 0.0f, zoom * viewScale * static_cast<float>(w2 * 2) * -0.5f));
            key->blendDuration = 0.0;
            worldContext->camera->addChild(key);
        }
    }

    // Runs ahead of the children's tick, so objects released from the queue are already in the
    // enemy layer when the children are ticked.
    serverFrame(dt);
    tickMessages(dt);
    // The heading first: the ships, satellites and pickups read it during the children's tick.
    tickCameraHeading(time, dt);
    Context::tickContents(time, dt);
    updateCameraRail(dt);
    // Pruned after the children's tick, since objects can die in it and leave links that refer to
    // nothing.
    pruneCircleLinks(enemyCircles);
    pruneCircleLinks(playerCircles);
    endWaveWhenDone();
    if (currentLevel) {
        // The level is ticked after updateCameraRail has given it this frame's camera position.
        // The pointer is tested afresh because endWaveWhenDone may just have changed the state.
        if (ZeqBase* level = currentLevel->levelObject()) level->tick(time, dt);
    }
}

// The part of the frame that one authority must decide: releasing queued objects, cheat keys, game
// over and flight time. Peers without the server role leave at the scope test.
void GameController::serverFrame(double dt)
{
    ServerScope scope;
    if (!scope.runs()) return;
    if (pendingObjects && enemyLayer) {
        // Each pass takes the first child out of the queue, so the loop ends when the queue is
        // empty. Clearing the intangible flag undoes what local_queueObject set, and from here on
        // the object can be hit.
        while (ZeqBase* queued = pendingObjects->getFirstChild()) {
            pendingObjects->netRemoveChild(queued);
            enemyLayer->netAddChild(queued);
            if (auto* object = dynamic_cast<GameObject*>(queued)) object->setIntangible(false);
        }
    }
    cheatKeys();
    if ((state == STATE_PLAYING || state == STATE_WAVE_END || state == STATE_PLANET_CLEARED) && allPlayersOut())
        netGotoState(STATE_GAME_OVER, 0.0);
    // Counted in each server frame whatever the state, not just while a wave is being played.
    waveStatistics.flightTime += dt;
}

// Answers true when an autoplay run in a local game should survive the loss of its last life.
// Asking has a side effect: each true answer adds a cheat, and a non-zero cheat count also stops
// mayDropKey from giving keys.
bool GameController::givesLastLifeBack()
{
    // Both peers of a local game are this program, with the same switches: they decide alike.
    NetRole* role = THEROLE;
    if (!testSwitches().autoplaying() || !role || role->gameType != NetRole::GAME_LOCAL) return false;
    // A game over would cut the test run short; a run that needed this earns no record.
    cheatCount.add(1);
    // The cheat is counted on both peers, but the server alone writes the line, so the log has it
    // once.
    if (ServerScope scope; scope.runs())
        ZEQ_LOG(u"Autoplay: the last life was lost in wave %d; it is given back, counted as a cheat.", wave);
    return true;
}

void GameController::cheatKeys()
{
    NetRole* role = THEROLE;
    // The comparison leans on the order of the game type values: types after GAME_LAN get no cheat
    // keys, even with the setting on.
    if (!global || !global->configuration.bCheatKeys || !role || role->gameType > NetRole::GAME_LAN) return;
    auto* root = MyRootObject::current();
    if (keyWentDown(DIK_F5)) {
        // One press raises the lives of all players but counts as a single cheat.
        if (root) root->forEachPlayer([](PlayerInfo* p) { p->setLives(p->lives.get() + 1); });
        cheatCount.add(1);
    }
    if (keyWentDown(DIK_F6)) {
        if (root) root->forEachPlayer([](PlayerInfo* p) { p->setMissiles(p->missiles.get() + 1); });
        cheatCount.add(1);
    }
    if (keyWentDown(DIK_F7)) {
        // Uses the private generator because this code runs on the server alone. Drawing from the
        // shared one here would move it on for one peer and put the others out of step.
        spawnPowerup(nullptr, false);
        if (zeq && !zeq->bRelease) {
            // Debug builds also raise every ship's weapon one level and drop a gift of any kind.
            if (root)
                root->forEachPlayer([](PlayerInfo* p) {
                    if (auto* ship = dynamic_cast<PlayerObject*>(p->ship.get()))
                        ship->setWeapon(ship->getWeaponType(), shipPowerLevel(*ship) + 1);
                });
            spawnGift(static_cast<int32_t>(gameRandom.getI(13)), false);
        }
        cheatCount.add(1);
    }
    if (keyWentDown(DIK_F8)) {
        // The wave can be cut short just while it is playing; the press counts as a cheat in any
        // state.
        if (state == STATE_PLAYING) netGotoState(STATE_WAVE_END, 0.0);
        cheatCount.add(1);
    }
}

void GameController::pruneCircleLinks(ZeqBase& list)
{
    ZeqBase* link = list.getFirstChild();
    while (link) {
        // The successor is read before the link may be deleted, because afterwards the link can no
        // longer be asked for it.
        auto* next = static_cast<ZeqBase*>(link->next);
        auto* node = dynamic_cast<ObjectRefNode*>(link);
        if (node && !node->ref.isSet()) node->netDelete();
        link = next;
    }
}

namespace
{

// 63184 as "63,184".
UString withThousands(int32_t value)
{
    // Widened to 64 bits before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
    UString text = value < 0 ? u"-" : u"";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For 63184 that
        // is at index 2, with 5 - 2 = 3 digits left; the test for i > 0 keeps a number such as 184
        // from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += u',';
        text += static_cast<UChar>(digits[i]);
    }
    return text;
}

// What still holds a wave the autopilot could not finish, for whoever looks into why: each
// required enemy left, where it is, a boss's health, and whether it can be hit.
void logWhatHoldsTheWave(const ZeqBase* parent, int32_t& left)
{
    // The count is shared by reference through the whole recursion, so the limit holds for the
    // entire tree and not for each branch.
    constexpr int32_t MOST_LOGGED = 12;
    for (ZeqBase* c = parent->getFirstChild(); c && left < MOST_LOGGED; c = static_cast<ZeqBase*>(c->next)) {
        // A dead object is skipped together with its children, as the recursive call below is not
        // reached for it.
        if (c->bDead) continue;
        if (auto* enemy = dynamic_cast<const Enemy*>(c); enemy && enemy->bRequired) {
            // Enemies whose full health is not above zero are logged without a health figure.
            const int32_t full = enemy->fullHealth();
            const UString health = full > 0
                                       ? formatString(u", %s of %s health", withThousands(enemy->health.get()).c_str(),
                                                      withThousands(full).c_str())
                                       : UString();
            ZEQ_LOG(u"Autoplay: left in the wave: %s at (%.0f, %.0f)%s%s.", c->getClass()->getReadableName().c_str(),
                    enemy->position.x, enemy->position.y, health.c_str(), enemy->bIntangible ? u", intangible" : u"");
            ++left;
        }
        logWhatHoldsTheWave(c, left);
    }
}

} // namespace

// The time in seconds that autoplay grants the wave. A boss fight gets the larger of the general
// boss limit and the wave's own fight time, so a wave can lengthen its allowance but not shorten
// it.
double GameController::autoplayWaveLimit() const
{
    if (!currentWave || !currentWave->isBossFight()) return TestSwitches::AUTOPLAY_WAVE_LIMIT;
    return std::max(TestSwitches::AUTOPLAY_BOSS_FIGHT_LIMIT, currentWave->autoplayFightTime);
}

void GameController::endWaveWhenDone()
{
    if (state != STATE_PLAYING) return;
    ServerScope scope;
    if (!scope.runs()) return;
    ZEQ_ASSERT_TEXT(currentWave != nullptr, "currentWave!=NULL");
    // Queued objects are not in the enemy layer yet, so a wave that reports itself finished is
    // still held open until they have been released.
    const bool bQueueEmpty = !pendingObjects || !pendingObjects->getFirstChild();
    // On a level planet the camera must also have reached a node of a later wave; without a level
    // that condition falls away.
    if (currentWave->isFinished() && bQueueEmpty && (!currentLevel || cameraRailPastWave())) {
        // How near the pilot came to the limit below: what a test run's time depends on.
        if (testSwitches().autoplaying())
            ZEQ_LOG(u"Autoplay: done with wave %d (%s) after %.1f s of game time.", wave,
                    currentWave->getClass()->getReadableName().c_str(), timeInState);
        netGotoState(STATE_WAVE_END, 0.0);
    } else if (testSwitches().autoplaying() && timeInState >= TestSwitches::AUTOPLAY_WAVE_LIMIT &&
               timeInState >= autoplayWaveLimit()) {
        // A wave the pilot cannot finish must not hold a test run for ever. (Whether it is a boss
        // fight is looked up only once the shorter limit has passed: a level wave asks its level.)
        ZEQ_LOG(u"Autoplay: wave %d (%s) still running after %.0f s; ended.", wave,
                currentWave->getClass()->getReadableName().c_str(), autoplayWaveLimit());
        int32_t left = 0;
        if (enemyLayer) logWhatHoldsTheWave(enemyLayer, left);
        netGotoState(STATE_WAVE_END, 0.0);
    }
}

// Asks for an object to enter the enemy layer at a controlled moment: it waits in pendingObjects,
// out of reach, until serverFrame moves it on.
void GameController::queueObject(ZeqBase* object)
{
    RPCGameControllerQueueObject(this, object).call();
}

void GameController::local_queueObject(ZeqBase* object)
{
    if (!pendingObjects) return;
    pendingObjects->netAddChild(object);
    // While it waits, the object is intangible, which among other things makes
    // local_damageAllEnemies pass it by. serverFrame lifts the flag on release.
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) gameObject->setIntangible(true);
}

void GameController::damageAllEnemies(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& position)
{
    RPCGameControllerDamageAllEnemies(this, attacker, amount, kindMask, position).call();
}

void GameController::local_damageAllEnemies(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& position)
{
    ServerScope scope;
    if (!scope.runs()) return;
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    GameObject* previousOwner = nullptr;
    for (ZeqBase* link = enemyCircles.getFirstChild(); link; link = static_cast<ZeqBase*>(link->next)) {
        CollisionCircle* circle = CollisionCircle::fromListEntry(link);
        // Only enabled circles in view with a tangible owner take part, so enemies still off the
        // screen are spared.
        if (!circle || !circle->bEnabled || !circle->bInView || !circle->owner || circle->owner->bIntangible) continue;
        // An object may own several circles. Remembering the last owner keeps neighbouring circles
        // of one object from each passing on the damage; this rests on an owner's circles standing
        // next to each other in the list. Obstacle circles pass on no damage.
        if (!circle->bObstacle && circle->owner != previousOwner)
            circle->damageOwner(attacker, amount, kindMask, position);
        previousOwner = circle->owner;
    }
}

// Chooses a point just outside the view, within 45 degrees either side of the heading, for a
// pickup to drift in from. The shared generator must be asked for on all peers or on none, since
// each draw moves it on.
V3 GameController::pickupSpawnPosition(bool sharedRandom)
{
    int32_t w2 = 0;
    int32_t h2 = 0;
    screenHalves(w2, h2);
    // The view's edges pushed out by 50 units: at 800 x 600 and zoom 1 this is left -450, top 350,
    // right 450, bottom -350.
    const FloatRect area{-w2 * zoom - 50.0f, h2 * zoom + 50.0f, w2 * zoom + 50.0f, -h2 * zoom - 50.0f};
    constexpr float quarterTurn = std::numbers::pi_v<float> / 2.0f;
    const float draw = sharedRandom && THEROLE ? THEROLE->netRandom.getF(quarterTurn) : gameRandom.getF() * quarterTurn;
    // Where the view is turning to: a wave's power-up top-up comes right after its heading call.
    const float angle = draw - quarterTurn / 2.0f + heading.to;
    const V3 exit = rayExitPoint(angle, V3(0.0f, 0.0f, 0.0f), area);
    // The pickup drifts against the heading. Near the corners of an area wider than it is high (or
    // higher than wide) the exit lies off to the side of the view, where that drift passes the view
    // by and the pickup leaves unseen: it is moved across the heading until level with the view's
    // side, and starts beyond the edge ahead from there.
    const float normalX = -std::sin(heading.to), normalY = std::cos(heading.to);
    // Half the view's extent measured across the heading. For heading 0 the normal is (0, 1) and
    // the reach is half the height, 300 at 800 x 600 and zoom 1.
    const float reach = w2 * zoom * std::fabs(normalX) + h2 * zoom * std::fabs(normalY);
    const float offset = exit.x * normalX + exit.y * normalY;
    if (std::fabs(offset) <= reach) return exit;
    // With heading 0 and an angle of 40 degrees the ray leaves at about (417, 350). The offset 350
    // exceeds the reach of 300, so the point moves back by 50 to (417, 300), and the second ray
    // takes it to (450, 300). copysign keeps the correction on the side the point lies on.
    const float back = offset - std::copysign(reach, offset);
    return rayExitPoint(heading.to, V3(exit.x - back * normalX, exit.y - back * normalY, 0.0f), area);
}

void GameController::spawnPowerup(PlayerInfo* player, bool sharedRandom)
{
    // With the shared generator every peer draws the angle; only the server makes the pickup.
    const V3 position = pickupSpawnPosition(sharedRandom);
    ServerScope scope;
    if (!scope.runs()) return;
    ZeqBase* pickup = pickupFactory ? pickupFactory(PICKUP_POWERUP, position, player) : nullptr;
    if (!pickup) return;
    // Both calls come before the pickup joins its layer, so it is fully prepared when it enters
    // the game.
    pickup->netCallPostReplicate();
    pickup->netCallPostReplicateTree();
    if (pickupLayer) pickupLayer->netAddChild(pickup);
}

void GameController::spawnGift(int32_t giftType, bool sharedRandom)
{
    // Drawn ahead of the server test, as in spawnPowerup, to keep a shared generator in step.
    // Unlike a power-up, a gift is made for no particular player.
    const V3 position = pickupSpawnPosition(sharedRandom);
    ServerScope scope;
    if (!scope.runs()) return;
    ZeqBase* pickup = pickupFactory ? pickupFactory(giftType, position, nullptr) : nullptr;
    if (!pickup) return;
    pickup->netCallPostReplicate();
    pickup->netCallPostReplicateTree();
    if (pickupLayer) pickupLayer->netAddChild(pickup);
}

// Decides whether a key may drop now, and on success sets the earliest time for the next. Any
// cheat in the game rules keys out. The tests run in order, so no random number is drawn before
// the waiting time is over, and then one call in a hundred on average gets through.
bool GameController::mayDropKey()
{
    if (cheatCount.get() != 0) return false;
    if (time < nextKeyTime) return false;
    if (gameRandom.next() % 100 != 0) return false;
    const float r = gameRandom.getF();
    // For r = 0.5 the delay is 60 s on difficulty 0, 45 s on 1 and 37.5 s on higher ones. The gold
    // ship shortens 60 s to 45 s in local games.
    double delay = difficulty == 0 ? 30.0 + 60.0 * r : difficulty == 1 ? 30.0 + 30.0 * r : 30.0 + 15.0 * r;
    NetRole* role = THEROLE;
    const bool bLocal = role && (role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_LOCAL2);
    if (bLocal && hasUnlockable(UNLOCKABLESPACESHIP_GOLD)) delay *= 0.75;
    const double previous = nextKeyTime;
    nextKeyTime = time + delay;
    // The first success just starts the clock: nextKeyTime was 0, so the answer is false. With a
    // success at 100 s and a delay of 60 s, the next chance comes from 160 s on, and that one
    // yields a key.
    return previous != 0.0;
}

FloatRect GameController::getVisibleArea() const
{
    int32_t w2 = 0;
    int32_t h2 = 0;
    screenHalves(w2, h2);
    // Centred on the origin with y pointing up, in the order left, top, right, bottom. At 800 x
    // 600 and zoom 2 it spans -800 to 800 across and 600 to -600 down.
    return FloatRect{-w2 * zoom, h2 * zoom, w2 * zoom, -h2 * zoom};
}

float GameController::halfVisibleSize(int32_t screenPixels, float zoom)
{
    // The pixels are halved as integers before the zoom is applied, so 801 pixels count as 400 on
    // each side.
    return static_cast<float>(screenPixels / 2) * zoom;
}

float GameController::halfVisibleWidth() const
{
    int32_t w2 = 0;
    int32_t h2 = 0;
    screenHalves(w2, h2);
    // Doubling the half and having it halved again gives the same w2 that getVisibleArea uses, so
    // the two agree to the last digit.
    return halfVisibleSize(w2 * 2, zoom);
}

float GameController::halfVisibleHeight() const
{
    int32_t w2 = 0;
    int32_t h2 = 0;
    screenHalves(w2, h2);
    return halfVisibleSize(h2 * 2, zoom);
}

bool GameController::isDestructionMeterVisible() const
{
    // Shown during play while something remains to be destroyed, and then for boss waves or for
    // players who have unlocked the indicator.
    return state == STATE_PLAYING && waveStatistics.destructionRemaining.get() > 0 &&
           ((currentWave && currentWave->bBossWave) || hasUnlockable(UNLOCKABLEPROGRESSINDICATOR));
}
