// The player's ship: set-up, the entry, steering, heat, bank and flame, loss, drawing.
#include "game/player/PlayerObject.h"

#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/fonts/FloatingText.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerRing.h"
#include "game/player/SuperLauncher.h"
#include "game/player/weapons/Weapon.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Runs one player's ship on both server and client, from set-up through entry, flight and loss.
// State changes drive the life cycle: RESET leads to ENTERING, enterGame asks for ACTIVE, a hit
// leads to DESTROYED, and from there the ship goes back to RESET or on to WAITING. On each tick
// the server and client halves choose wantedPosition from their own sources, and
// placeOnWantedPosition turns it into the drawn position by adding heading and recoil. Coolant,
// recoil and the owned parts advance after that. Network state and saved games use one routine
// each for reading and writing, so the order of fields is the format.
constexpr float PI = std::numbers::pi_v<float>;

V3 plus(const V3& a, const V3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Sound* findSound(const char16_t* name)
{
    // A resource of another kind gives null, just like a missing one.
    return dynamic_cast<Sound*>(findOptionalResource(name));
}

// The play area's rectangle grown by `by` on every side (y grows upwards).
FloatRect grown(const FloatRect& r, float by)
{
    return FloatRect{r.left - by, r.top + by, r.right + by, r.bottom - by};
}

} // namespace

// One set of hooks serves all ships. local_setWeapon tests each hook before calling it, so either
// may be empty.
PlayerObject::WeaponHooks PlayerObject::weaponHooks{
    [](int32_t type) -> GameObject* { return Weapon::createByType(type); },
    [](GameObject* weapon, PlayerInfo* owner, int32_t level) {
        Weapon::arm(dynamic_cast<Weapon*>(weapon), owner, level);
    },
};

PlayerObject::PlayerObject()
{
    // Without a usable tick period, 20 ticks per second are assumed. The predictor's rate is the
    // inverse of the period, 0.05 giving 20, to match the positions that serverTick sends once per
    // network tick.
    const double tickPeriod = THEROLE && THEROLE->tickPeriod > 0.0 ? THEROLE->tickPeriod : 1.0 / 20.0;
    predictor.rate = static_cast<float>(1.0 / tickPeriod);
    predictor.type = 1;
    recoilOffset.setValue(0.0f);
    predictorMarker.setSkin(findOptionalSkin(u"networkPredictor:0"));
    predictorMarker.color = 0x8080ff00u;
    // The ship's own bubble is a member: it hides when its time is up, it is not removed.
    speechBubble.autoRemove = false;
    model.setModel(1);
}

PlayerObject::~PlayerObject()
{
    // A part that was deleted earlier has cleared its ShipPart, so it shows up here as null and is
    // skipped.
    ZeqBase* owned[] = {attachedObjects, docks, weapon, static_cast<SuperLauncher*>(launcher)};
    for (ZeqBase* object : owned)
        if (object) object->netDelete();
}

bool PlayerObject::isShielded() const
{
    if (!attachedObjects) return false;
    for (ZeqBase* child = attachedObjects->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* attached = dynamic_cast<OwnedObject*>(child);
        // Dead objects may still hang in the list, so they are passed over; one living shield is
        // enough.
        if (attached && !attached->bDead && attached->bShieldsOwner) return true;
    }
    return false;
}

CollisionCircle* PlayerObject::findPrimaryCircle() const
{
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* circle = dynamic_cast<CollisionCircle*>(child);
        if (circle && circle->bPrimary) return circle;
    }
    return nullptr;
}

int32_t PlayerObject::headingQuadrant(float a)
{
    // The quadrants are 0 right, 1 up, 2 left and 3 down, each including its lower bound;
    // clientTick uses them as array indexes. A heading of PI / 2, about 1.57, lies between 0.79
    // and 2.36 and gives 1. The angle is compared as it comes, without wrapping, so anything below
    // PI / 4 or from 7 PI / 4 up gives 0.
    if (a >= PI / 4.0f && a < 3.0f * PI / 4.0f) return 1;
    if (a >= 3.0f * PI / 4.0f && a < 5.0f * PI / 4.0f) return 2;
    if (a >= 5.0f * PI / 4.0f && a < 7.0f * PI / 4.0f) return 3;
    return 0;
}

int32_t PlayerObject::getHeadingQuadrant() const
{
    return headingQuadrant(travelAngle);
}

void PlayerObject::setCirclesEnabled(bool enabled)
{
    for (ZeqBase* child = circles.getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* circle = dynamic_cast<CollisionCircle*>(child)) circle->setEnabled(enabled);
}

void PlayerObject::deleteAttachedObjects()
{
    // Only the children go; the holder itself stays, because enterGame hangs the next ring in it.
    if (attachedObjects) attachedObjects->netDeleteChildren();
}

void PlayerObject::local_setup(PlayerInfo* owner)
{
    // The owner is set before any part is built, and the launcher and docks receive the same
    // owner.
    sendPlayerOwner(owner);
    auto* role = THEROLE;
    launcher = new SuperLauncher;
    if (role) role->registerObject(launcher, 0);
    launcher->setPlayerOwner(owner);
    launcher->netCallPostReplicate();
    launcher->netCallPostReplicateTree();
    attachedObjects = new ZeqBase;
    if (role) role->registerObject(attachedObjects, 0);
    docks = new ZeqBase;
    if (role) role->registerObject(docks, 0);
    auto* circle = new CollisionCircle;
    if (role) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), 18.0f);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    // serverTick asserts that the first child of circles is the primary one, so no other circle
    // may be put ahead of this one.
    circle->setPrimary(true);
    // The ship cannot collide until enterGame switches the circles on.
    setCirclesEnabled(false);
    createDocks(owner);
    netGotoState(RESET, 0.0);
}

void PlayerObject::local_onStateChange()
{
    switch (state) {
    case RESET:
        netGotoState(ENTERING, 1.0);
        // Whatever the ship still carried is cleared before the next entry, so it starts with only
        // the new ring.
        deleteAttachedObjects();
        startOwnerAtEntry();
        break;
    case ENTERING:
        enterGame();
        break;
    case DESTROYED:
        destroyed();
        break;
    case WAITING:
        // The tip is sent under the same game state that serverTick requires before a press of
        // fire takes the ship out of WAITING.
        if (GameController* gc = GameController::current(); gc && gc->state == GameController::STATE_PLAYING) {
            if (PlayerInfo* owner = playerOwner.as<PlayerInfo>())
                gc->setMessageForPlayer(owner->connectionId, GameController::MESSENGER_TIPS, 1128, 10.0f, UString());
        }
        break;
    default:
        break;
    }
}

V3 PlayerObject::entryPoint(float heading, const FloatRect& area)
{
    const V3 centre((area.left + area.right) * 0.5f, (area.top + area.bottom) * 0.5f, 0.0f);
    // The ray runs from the centre against the heading. For an area from -400 to 400 across and
    // -300 to 300 up, a heading of PI / 2 gives the point (0, -300).
    return rayExitPoint(heading + PI, centre, area);
}

void PlayerObject::startOwnerAtEntry()
{
    // Only the local player's record steers; what it sends its server is unchanged.
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    // In a playback clientTick does not read localWantedPosition, so there is no start point to
    // set.
    if (!owner || !owner->isLocalRecord() || (THEROLE && THEROLE->gameType == NetRole::GAME_PLAYBACK)) return;
    GameControllerView* view = GameControllerView::current();
    GameController* gc = GameController::current();
    // The controller's heading is preferred because travelAngle is only as fresh as the last
    // placeOnWantedPosition.
    const float heading = gc ? gc->heading.value : travelAngle;
    const FloatRect area = view ? view->playArea : FloatRect{-400.0f, 300.0f, 400.0f, -300.0f};
    owner->startAtEntry(entryPoint(heading, area));
}

void PlayerObject::enterGame()
{
    model.exhaust.prewarm();
    const float a = travelAngle;
    const V3 d(std::cos(a), std::sin(a), 0.0f);
    GameControllerView* gc = GameControllerView::current();
    const FloatRect visible = gc ? gc->visibleArea : FloatRect{-400.0f, 300.0f, 400.0f, -300.0f};
    const FloatRect entry = grown(gc ? gc->playArea : visible, 5.0f);
    const V3 x1 = rayExitPoint(a + PI, wantedPosition, entry);
    const float w = (visible.right - visible.left) * 0.5f;
    const float h = (visible.top - visible.bottom) * 0.5f;
    // A quarter of the visible half-diagonal: an 800 by 600 view gives 0.25 * 500 = 125, the
    // distance the resting point lies inside the play area's edge.
    const float reach = 0.25f * std::sqrt(w * w + h * h);
    const V3 start(x1.x + d.x * reach, x1.y + d.y * reach, x1.z);
    resetPosition(start);
    // The recoil offset is reused for the flight in: the ship belongs at start at once, but is
    // drawn 50 units outside the visible edge and slides forward as the offset returns to 0.
    // Heading up from (0, -300) with play and visible area both 800 by 600, x1 is (0, -305), start
    // (0, -180) and the gap 120, so the recoil of -170 draws the ship at y = -350.
    const V3 x2 = rayExitPoint(a + PI, wantedPosition, visible);
    const float gap = std::hypot(x2.x - start.x, x2.y - start.y);
    recoil(-(gap + 50.0f), 1.0f);
    setCoolant(1.0f);
    auto* ring = new PlayerRing;
    if (THEROLE) THEROLE->registerObject(ring, 0);
    ring->setup(playerOwner.as<PlayerInfo>(), 3.0);
    ring->netCallPostReplicate();
    ring->netCallPostReplicateTree();
    // The ring goes into the list isShielded searches before the circles are enabled, so a
    // shielding ring already covers the ship when it becomes ACTIVE.
    if (attachedObjects) attachedObjects->netAddChild(ring);
    setCirclesEnabled(true);
    netGotoState(ACTIVE, 1.0);
}

bool PlayerObject::partsFit(const ZeqBase* attached, const ZeqBase* dockHolder, const ZeqBase* weaponObject) const
{
    // The class must match exactly, since a test for derived classes would accept any object,
    // another ship included. Null passes.
    for (const ZeqBase* holder : {attached, dockHolder})
        if (holder && (holder == this || holder->getClass() != ZeqBase::staticClass())) return false;
    // A shared holder would be ticked twice per tick and deleted twice by the destructor.
    if (attached && attached == dockHolder) return false;
    return !weaponObject || dynamic_cast<const Weapon*>(weaponObject) != nullptr;
}

int32_t PlayerObject::getWeaponType() const
{
    // The weapon's own type is used only when it lies inside the table; otherwise the last set
    // type answers.
    if (auto* w = dynamic_cast<Weapon*>(weapon.get()); w && w->weaponType >= 0 && w->weaponType < Weapon::TYPE_COUNT)
        return w->weaponType;
    return weaponType;
}

int32_t PlayerObject::getWeaponLevel() const
{
    if (auto* w = dynamic_cast<Weapon*>(weapon.get())) return w->getPowerLevel();
    return weaponLevel;
}

void PlayerObject::destroyed()
{
    deleteAttachedObjects();
    releaseDocks();
    setCirclesEnabled(false);
    const int32_t p = getWeaponLevel();
    // Takes half the power, but at most 5 levels: 4 becomes 2, 10 becomes 5 and 20 becomes 15.
    // Type and level are read before the call because setting a weapon deletes the old one.
    setWeapon(getWeaponType(), std::max(p - 5, p / 2));
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    GameControllerView* gc = GameControllerView::current();
    if (owner) {
        const int32_t left = owner->lives.get() - 1;
        // Where the game gives the last life back, the count stops at 1 instead of reaching 0. The
        // wave statistics below count the loss either way.
        owner->setLives(left <= 0 && gc && gc->givesLastLifeBack() ? 1 : left);
    }
    if (gc) gc->waveStatistics.livesLost.add(1);
    // A player with lives left flies in again. Otherwise the ship waits, except in a GAME_LOCAL
    // game, where it stays DESTROYED.
    if (owner && !owner->bOutOfLives)
        netGotoState(RESET, 1.0);
    else if (THEROLE && THEROLE->gameType != NetRole::GAME_LOCAL)
        netGotoState(WAITING, 1.0);
}

int32_t PlayerObject::takeDamage(GameObject*, int32_t amount, int32_t, const V3&, CollisionCircle*)
{
    // The size of the hit does not matter: any damage to an ACTIVE, unshielded ship destroys it. A
    // refused hit returns 0, so callers can tell it from one that counted.
    if (state != ACTIVE || isShielded()) return 0;
    netGotoState(DESTROYED, 0.0);
    if (ClientScope scope; scope.runs()) {
        showLossEffects();
        playPositionalSound(findSound(u"explosionPlayer"), position, 0.0f, 0.0f);
        if (GameController* gc = GameController::current()) gc->shakeCamera(0.05f, 1.5f);
    }
    return amount;
}

void PlayerObject::local_onCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle)
{
    if (!ownCircle) return;
    GameObject* attacker = otherCircle ? otherCircle->owner : nullptr;
    // A crash without another circle, or with one that has no owner, still hurts the ship; without
    // a circle the ship's own position marks the spot.
    const V3 at = otherCircle ? otherCircle->position : ownCircle->position;
    takeDamage(attacker, 5000, 1, at, ownCircle);
    // The other object is hit even when the ship's own takeDamage refused the blow.
    if (otherCircle && otherCircle->owner) otherCircle->owner->takeDamage(this, 5000, 1, position, otherCircle);
}

void PlayerObject::placeOnWantedPosition()
{
    GameController* gc = GameController::current();
    const float a = gc ? gc->heading.value : 0.0f;
    travelAngle = a;
    travelDirection = V3(std::cos(a), std::sin(a), 0.0f);
    // Recoil shifts only the drawn position along the heading. wantedPosition stays untouched, so
    // the offset is not bound by the play area and the entry can start outside it.
    const float r = recoilOffset.value;
    position = V3(wantedPosition.x + travelDirection.x * r, wantedPosition.y + travelDirection.y * r, wantedPosition.z);
    updateXform();
    rotation.z = a;
    updateXform();
}

void PlayerObject::serverTick(double)
{
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    GameControllerView* gc = GameControllerView::current();
    if (owner) wantedPosition = owner->wantedPosition;
    if (gc) {
        // The record's wish is copied afresh each tick and then limited, so a client cannot place
        // its ship outside the play area.
        wantedPosition.x = std::clamp(wantedPosition.x, gc->playArea.left, gc->playArea.right);
        wantedPosition.y = std::clamp(wantedPosition.y, gc->playArea.bottom, gc->playArea.top);
    }
    placeOnWantedPosition();
    // Sends the limited position without recoil; peers add their own offset. The still flag
    // arrives as `settled` in local_syncPosition.
    if (THEROLE && THEROLE->bNetTick) syncPosition(wantedPosition, owner && owner->bStill);
    // Overheating starts at empty but ends only at full coolant, so the state cannot flicker
    // around one threshold. At the default recovery of 350000 per second a full refill takes about
    // 2.9 seconds if nothing drains it.
    if (overheated.get() == 0 && coolant.get() <= 0) {
        setOverheated(true);
    } else if (overheated.get() != 0 && coolant.get() >= COOLANT_UNIT) {
        setCoolant(1.0f);
        setOverheated(false);
    }
    auto* primary = dynamic_cast<CollisionCircle*>(circles.getFirstChild());
    ZEQ_ASSERT_TEXT(primary && primary->bPrimary, "primary->bPrimary");
    // Neither test runs while the ship is shielded, so touching enemies or terrain then causes no
    // crash from here.
    if (state == ACTIVE && !isShielded()) {
        checkCrashCollisions();
        checkTerrainCollisions();
    }
    GameController* game = GameController::current();
    if (state == WAITING && game && game->state == GameController::STATE_PLAYING && owner && owner->bFirePressed)
        netGotoState(RESET, 0.0);
}

void PlayerObject::clientTick(double time, double dt)
{
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    GameController* gc = GameController::current();
    auto* role = THEROLE;
    if (owner && owner->isLocalRecord()) {
        // The player's own ship follows the local input at once instead of waiting for the server.
        // In a playback there is no live input, and the synced position stays in force.
        if (!role || role->gameType != NetRole::GAME_PLAYBACK) wantedPosition = owner->localWantedPosition;
        if (gc) {
            // The same limits as in serverTick, so both sides agree on a ship pressed against the
            // edge.
            wantedPosition.x = std::clamp(wantedPosition.x, gc->playArea.left, gc->playArea.right);
            wantedPosition.y = std::clamp(wantedPosition.y, gc->playArea.bottom, gc->playArea.top);
        }
        // The marker shows the record's wantedPosition, which can trail the locally steered ship.
        predictorMarker.position = owner->wantedPosition;
        predictorMarker.updateXform();
    } else {
        predictor.tick(time, dt);
        wantedPosition = predictor.value;
    }
    placeOnWantedPosition();
    const V3 moved = owner ? owner->displayVelocity : V3();
    const int32_t q = getHeadingQuadrant();
    // Picks the movement toward the ship's right for each quadrant: flying up that is +x, flying
    // right it is -y. updateBank looks only at its sign.
    const float sideways[4] = {-moved.y, moved.x, moved.y, -moved.x};
    updateBank(sideways[q], dt);
    model.rotation.z = rotation.z;
    model.setBanking(bank, 0);
    GameControllerView* view = GameControllerView::current();
    float f = 1.0f + 7.0f * (view ? view->backgroundBlendLevel() : 0.0f);
    const float vx = owner ? owner->tiltX : 0.0f;
    const float vy = owner ? owner->tiltY : 0.0f;
    // Flying forward lengthens the flame and flying backward shortens it, while sideways movement
    // always lengthens it. With quadrant 1, tiltY = 1 adds 0.5, tiltY = -1 takes 0.5 away, and
    // tiltX of either sign adds up to 0.5.
    const float along[4] = {0.5f * std::fabs(vy) + 0.5f * vx, 0.5f * std::fabs(vx) + 0.5f * vy,
                            0.5f * std::fabs(vy) - 0.5f * vx, 0.5f * std::fabs(vx) - 0.5f * vy};
    f += along[q];
    if (model.model == 1 || model.model == 2) model.exhaust.setFlameSize(model.model == 1 ? 32.0f : 64.0f, f);
    model.position = position;
    model.rotation = rotation;
    model.updateXform();
    model.tick(time, dt);
    // The bubble keeps its size on the screen and stays in sight wherever the ship flies.
    speechBubble.placeBeside(position, gc ? gc->pixelScale : 1.0f, gc ? &gc->visibleArea : nullptr);
    speechBubble.tick(time, dt);
}

void PlayerObject::updateBank(float v, double dt)
{
    // The size of v is ignored. With dt 0.05 the step is 0.2, so a level ship reaches full bank in
    // five ticks. On the way back the max and min stop at 0: from 0.1 the bank goes to 0, not to
    // -0.1.
    const float step = 4.0f * static_cast<float>(dt);
    if (v > 0.0f)
        bank += step;
    else if (v < 0.0f)
        bank -= step;
    else
        bank = bank > 0.0f ? std::max(bank - step, 0.0f) : std::min(bank + step, 0.0f);
    bank = std::clamp(bank, -1.0f, 1.0f);
}

void PlayerObject::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // Where both scopes run, the client half comes last and its placement is the one drawn. The
    // recoil advances afterwards, so placement uses the offset left by the previous tick.
    if (ServerScope scope; scope.runs()) serverTick(dt);
    if (ClientScope scope; scope.runs()) clientTick(time, dt);
    recoilOffset.tick(time, dt);
    // The refill also runs while overheated, which is how the ship recovers. The default rate adds
    // 0.0175 of a full charge at dt 0.05, and the cap keeps the charge at 1.
    const double refilled = std::min(1.0, getCoolant() + coolantRecoveryRate.get() / double(COOLANT_UNIT) * dt);
    coolant = static_cast<int32_t>(refilled * COOLANT_UNIT);
    if (attachedObjects) attachedObjects->tick(time, dt);
    // The docks and weapons follow the ship's move, so they work from its new position.
    updateDocks();
    if (docks) docks->tick(time, dt);
    if (weapon) weapon->tick(time, dt);
    if (launcher) launcher->tick(time, dt);
}

void PlayerObject::render()
{
    if (state != ENTERING && state != ACTIVE) return;
    if (ClientScope scope; scope.runs())
        if (docks) docks->render();
    GameObject::render();
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    if (THEROLE && THEROLE->gameType == NetRole::GAME_INTERNET && owner && owner->isLocalRecord())
        predictorMarker.render();
    auto drawAttached = [&](bool behind) {
        if (!attachedObjects) return;
        for (ZeqBase* child = attachedObjects->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
            auto* attached = dynamic_cast<OwnedObject*>(child);
            // Children that are not an OwnedObject count as in front, so each child is drawn in
            // exactly one of the two passes around the hull.
            if ((attached && attached->bDrawnBehindOwner) == behind) child->render();
        }
    };
    drawAttached(true);
    if (weapon) weapon->render();
    if (launcher) launcher->render();
    model.render();
    drawAttached(false);
    if (ClientScope scope; scope.runs()) speechBubble.render();
}

void PlayerObject::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
    // The ship ticks, draws and deletes its parts: received data may name only parts of their
    // kind (plain holders, a weapon), each once, never the ship itself.
    ShipPart<ZeqBase>* holders[2] = {&attachedObjects, &docks};
    ZeqBase* received[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The array starts with the current parts, so writing sends them, while a read lands here
        // first and reaches the ship only after partsFit. On a misfit the three fields keep their
        // old values and the packet is marked as failed.
        received[i] = *holders[i];
        packet.doPointer2(received[i]);
    }
    ZeqBase* weaponObject = weapon;
    packet.doPointer2(weaponObject);
    if (packet.isReading()) {
        if (partsFit(received[0], received[1], weaponObject)) {
            attachedObjects = received[0];
            docks = received[1];
            weapon = dynamic_cast<GameObject*>(weaponObject);
        } else {
            packet.setReadError();
        }
    }
    SuperLauncher* launcherObject = launcher;
    packet.doPointer(launcherObject);
    if (packet.isReading()) launcher = launcherObject;
    packet.doFloat16(wantedPosition.x);
    packet.doFloat16(wantedPosition.y);
    // z is not sent, so both sides set it to 0.
    wantedPosition.z = 0.0f;
    // The masked counters travel as their plain values.
    int32_t values[3] = {coolant.get(), coolantRecoveryRate.get(), overheated.get()};
    for (int32_t& value : values)
        packet.doVarInt(value);
    if (packet.isReading()) {
        // Keeps getCoolant within 0 to 1 and the overheated flag at exactly 0 or 1 whatever
        // arrives; the recovery rate is taken as received.
        coolant = std::clamp(values[0], 0, COOLANT_UNIT);
        coolantRecoveryRate = values[1];
        overheated = values[2] != 0 ? 1 : 0;
    }
    model.netSerializeState(packet);
}

void PlayerObject::netPostReplicate()
{
    if (GameControllerView* gc = GameControllerView::current()) {
        addCollisionCirclesTo(gc->playerCircles);
        if (gc->hasUnlockable(12))
            model.setModel(2);
        else
            model.setModel(1);
    }
    // Starts the predictor at rest on the received position; otherwise a peer that has just
    // learned of the ship would see it move in from the predictor's old value.
    predictor.value = predictor.from = predictor.to = wantedPosition;
    predictor.progress = 0.0f;
    model.netPostReplicate();
}

void PlayerObject::serializeSaveState(bool partial, ObjectPacket& packet)
{
    packet.doExternalReference(this);
    int32_t type = getWeaponType();
    int32_t level = getWeaponLevel();
    packet.doVarInt(type);
    packet.doVarInt(level);
    ProfileManager* profiles = PlayerInfo::currentProfiles();
    ProfileData* profile = profiles ? &profiles->getCurrentProfile() : nullptr;
    // Saving records the level in the profile, and loading a full save uses that as a ceiling: a
    // stored 12 with a profile level of 8 gives 8. A partial load skips the ceiling.
    if (packet.isWriting() && profile) profile->powerLevel = level;
    if (packet.isReading()) {
        if (!partial && profile && level > profile->powerLevel) level = profile->powerLevel;
        // A stored type outside the table would be fatal to build: the start weapon instead.
        if (type < 0 || type > 12) type = START_WEAPON_TYPE;
        setWeapon(type, level);
    }
    serializeDocksSaveState(packet);
}

void PlayerObject::local_say(int32_t textId, const UString& text, float duration)
{
    UString shown = text;
    // An id of 1 or more replaces the given text with the string from this peer's own language, or
    // with nothing if there is none.
    if (textId >= 1) {
        const UChar* s = zeq && zeq->pLanguage ? zeq->pLanguage->getString(textId) : nullptr;
        shown = s ? UString(s) : UString();
    }
    speechBubble.setText(shown, duration, 0.0f);
    playSoundWithVolume(findSound(u"speechBeep"), 1.0f);
}

void PlayerObject::local_syncPosition(const V3& at, bool settled)
{
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    if (owner && owner->isLocalRecord()) {
        // The local ship is ahead of what the server sends back, so the echo is ignored until the
        // ship has settled; a playback has no other source.
        if ((THEROLE && THEROLE->gameType == NetRole::GAME_PLAYBACK) || settled) wantedPosition = at;
        return;
    }
    if (owner) owner->displayVelocity = V3(at.x - wantedPosition.x, at.y - wantedPosition.y, 0.0f);
    // The new glide starts from the point now shown, not from the old target, so a late or early
    // update causes no jump.
    predictor.from = predictor.value;
    predictor.to = at;
    predictor.progress = 0.0f;
}

void PlayerObject::local_resetPosition(const V3& at)
{
    wantedPosition = at;
    // Setting all three values makes this a jump; a sync, in contrast, glides.
    predictor.value = predictor.from = predictor.to = at;
    predictor.progress = 0.0f;
}

void PlayerObject::local_recoil(float amount, float rate)
{
    // A weaker kick may not cut short a larger one still fading: with the offset at -60, a recoil
    // of -8 is ignored. This also protects the slide-in of enterGame.
    if (std::fabs(amount) < std::fabs(recoilOffset.value)) return;
    recoilOffset.rate = rate;
    recoilOffset.value = recoilOffset.from = amount;
    recoilOffset.progress = 0.0f;
    recoilOffset.moveTo(0.0f, 0.0f);
}

void PlayerObject::local_setCoolant(float value)
{
    coolant = static_cast<int32_t>(std::clamp(value, 0.0f, 1.0f) * COOLANT_UNIT);
}

void PlayerObject::local_setOverheated(bool flag)
{
    overheated = flag ? 1 : 0;
    // Ending the overheat is silent; the popup and sound belong only to its start.
    if (!flag) return;
    if (ClientScope scope; scope.runs()) {
        GameController* gc = GameController::current();
        const UChar* text = zeq && zeq->pLanguage ? zeq->pLanguage->getString(956) : nullptr;
        const float s = gc ? gc->pixelScale : 1.0f;
        auto* popup =
            new FloatingText(global ? global->fontSmall : nullptr, plus(position, V3(0.0f, 20.0f, 0.0f)),
                             text ? UString(text) : UString(u"OVERHEAT"), 0xffff8000u, V3(0.0f, 64.0f, 0.0f), 1.5);
        popup->scale = V3(s, s, 1.0f);
        // The layer takes the popup over; without a layer nothing would hold it, so it is deleted
        // here.
        if (gc && gc->effectsLayer)
            gc->effectsLayer->addChild(popup);
        else
            delete popup;
        playPositionalSound(findSound(u"overheat"), position, 0.0f, 0.0f);
    }
}

void PlayerObject::local_setWeapon(int32_t type, int32_t level)
{
    auto* role = THEROLE;
    GameControllerView* gc = GameControllerView::current();
    // In local games this unlockable sets a floor of 5, also after a loss: destroyed may ask for
    // level 2, and the weapon still gets 5.
    if (role && (role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_LOCAL2) && gc &&
        gc->hasUnlockable(17) && level < 5)
        level = 5;
    if (weapon) {
        weapon->netDelete();
        weapon = nullptr;
    }
    // Stored even if no weapon can be made, because getWeaponType and getWeaponLevel fall back on
    // these values.
    weaponType = type;
    weaponLevel = level;
    if (weaponHooks.create) weapon = weaponHooks.create(type);
    if (weapon) {
        // Registration comes before arming, since arming includes the post-replication calls.
        if (role) role->registerObject(weapon, 0);
        if (weaponHooks.arm) weaponHooks.arm(weapon, playerOwner.as<PlayerInfo>(), level);
    }
    setCoolant(1.0f);
}
