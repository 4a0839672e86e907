// The base of every replicated object in the play area: a placed renderable with a travel
// direction, an intangible flag, damage-kind masks and base points, an owning player, and the
// collision circles that carry its hit tests. Also the owned object, whose owning player is set
// through a call, and the sounds of world events, which each machine plays once.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/graphics/Renderable.h"

#include <functional>

class CollisionCircle;
class PlayerInfo;
class Sound;
class SoundStream;

class GameObject : public Renderable
{
    ZEQ_DECLARE_CLASS();

public:
    GameObject();
    ~GameObject() override;

    void render() override;
    void netSerializeState(Packet& packet) override;
    // Also moves every circle.
    void updateXform() override;
    // A state switch made on the server reaches every peer at once.
    void onStateChange() override { replicateStateChange(); }

    virtual int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                               CollisionCircle* hitCircle);
    virtual void local_setIntangible(bool value) { bIntangible = value; }
    virtual void local_onStateChange() {}
    virtual void local_onCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle) {}

    // The owning player; fatal when there is none.
    PlayerInfo* getPlayerOwner() const;
    // Base points scaled by the difficulty: x1, x3, x9.
    static int32_t calcFinalPoints(int32_t basePoints);
    // An enemy sends the call class of the nearest class that overrides the body.
    virtual void setIntangible(bool value);
    void notifyCrash(CollisionCircle* ownCircle, CollisionCircle* otherCircle);
    // One reference node per circle, enabled or not, appended to `list`.
    void addCollisionCirclesTo(ZeqBase& list);
    // Server only: each enabled own circle reports its first crash with an enemy circle in view.
    void checkCrashCollisions();
    // The state to every peer, then the call of local_onStateChange (an enemy's: as setIntangible).
    virtual void replicateStateChange();
    void local_setPlayerOwner(PlayerInfo* player);
    // The world object's owner call (every peer sets playerOwner).
    void sendPlayerOwner(PlayerInfo* player);
    void local_setPosition(float x, float y);
    // Moves the object on every peer.
    void netSetPosition(float x, float y);
    // Gives the object its owning player (or none) on every peer.
    void netSetPlayerOwner(PlayerInfo* player);

    bool bIntangible = false;
    bool bDrawChildrenFirst = false;
    uint32_t immuneMask = 0;
    uint32_t resistMask = 0;
    uint32_t weakMask = 0;
    int32_t points = 0;
    // The object's circles, in attachment order; not a child of the object.
    ZeqBase circles;
    ObjectRef playerOwner{this};
    float travelAngle = 0.0f;
    V3 travelDirection;
    int32_t visibilityFrame = -1;
};

class OwnedObject : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    virtual void setPlayerOwner(PlayerInfo* player);

    // Attached to a ship: drawn before the ship's weapon and model; while any attached object
    // shields its ship, the ship takes no damage and is not tested for crashes.
    bool bDrawnBehindOwner = false;
    bool bShieldsOwner = false;
};

// Sounds of world events, played only where the current role is not a server and not on the
// second local client of a two-player game, so that each machine plays each sound once.
void playSoundWithVolume(Sound* sound, float volume);
// Panned by the position's x (pixels from the screen centre), pitch raised by a random amount
// between pitchMin and pitchMax.
void playPositionalSound(Sound* sound, const V3& position, float pitchMin, float pitchMax);
void playStreamFromStart(SoundStream* stream);
// The pan of a sound at x pixels from the centre of a screen `screenWidth` pixels wide.
float positionalPan(float x, int32_t screenWidth);

// A world-event sound as this peer decided to play it, before the audio device takes it: the
// positional ones with their frequency factor and pan, the others with their volume.
struct WorldSound {
    Sound* sound = nullptr;
    bool bPositional = false;
    float frequency = 1.0f;
    float pan = 0.0f;
    float volume = 1.0f;
};
// Hears every decision (with the deciding role current); unset in the game. The tests hear the
// sounds of a world without an audio device through it.
extern std::function<void(const WorldSound&)> worldSoundListener;
