// The food bubble: its calls, the food it shows and drops, the wobble and the bob.
#include "game/enemies/bubbles/FoodBubble.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bubbles/BubbleWobble.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace foodbubblecalls
{

// Only the type is sent; skin, drop and scale are worked out from it on each peer.
class RPCFoodBubbleConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFoodBubbleConstruct(ZeqBase* b = nullptr, int32_t t = 0) : RPC(true, true, false, b), type(t) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<FoodBubble>(packet);
        packet.doVarInt(type);
    }
    void execute() override { static_cast<FoodBubble*>(target)->local_construct(type); }
    int32_t type;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCFoodBubbleOnHitNoDamage, RPCEnemyOnHitNoDamage, FoodBubble);

} // namespace foodbubblecalls

using namespace foodbubblecalls;

ZEQ_REGISTER_CLASS(FoodBubble, Enemy);
ZEQ_REGISTER_CLASS(RPCFoodBubbleConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCFoodBubbleOnHitNoDamage, RPC);

namespace
{

// The drop kind that drops each food type.
constexpr int32_t FOOD_DROP_KINDS[FoodBubble::FOOD_TYPES] = {16, 2, 5, 11, 12, 13, 14, 10, 9, 8};
// The bubble is drawn this much larger than its food.
constexpr float FOOD_MARGIN = 1.5f;
// Units the food bobs up and down, and its rate in radians per second.
constexpr float BOB_HEIGHT = 2.0f;
// One full bob takes 2 pi / 4, about 1.57 s.
constexpr float BOB_RATE = 4.0f;

} // namespace

// The phase comes from the game's own generator, not the shared one, and is not replicated: peers
// may show the food at different heights, which affects only the picture.
FoodBubble::FoodBubble()
    : wobble(bubble::WOBBLE_RATE, bubble::WOBBLE_EASING, false), bobPhase(creature::TWO_PI * gameRandom.getF())
{
    pSkin = findOptionalSkin(u"bubble:0");
}

// Type 3 gives drop kind 11. Anything outside the table gives -1, including 10, the value foodType
// has before a type is set.
int32_t FoodBubble::dropKindOf(int32_t type)
{
    return type >= 0 && type < FOOD_TYPES ? FOOD_DROP_KINDS[type] : -1;
}

void FoodBubble::construct(int32_t type)
{
    RPCFoodBubbleConstruct(this, type).call();
}

ClassRecord* FoodBubble::callClass(EnemyCall call) const
{
    if (call == EnemyCall::HIT_NO_DAMAGE) return RPCFoodBubbleOnHitNoDamage::staticClass();
    return Enemy::callClass(call);
}

// Stores the type and builds the circle, whose radius is the same for each food. The food's
// picture and drop are left to netPostReplicate.
void FoodBubble::local_construct(int32_t type)
{
    Enemy::local_construct();
    foodType = type;
    setHealth(1, 0);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    circle->setDamageFactor(0.0f);
}

void FoodBubble::netPostReplicate()
{
    Enemy::netPostReplicate();
    const int32_t kind = dropKindOf(foodType);
    // Leaves before the type is used to build a name or the kind to index the drop arrays. The
    // food skin is cleared, so none from an earlier type remains.
    if (kind < 0) {
        ZEQ_LOG(u"Unknown type. The food bubble %d names food type %d; it shows and drops no food.", objectUID,
                foodType);
        foodSprite.pSkin = nullptr;
        return;
    }
    UString name = u"food:";
    // One character is enough for types 0 to 9, so type 7 asks for "food:7". An eleventh type
    // would need another way to write the number.
    name += static_cast<char16_t>(u'0' + foodType);
    foodSprite.pSkin = findOptionalSkin(name);
    // Indexed by drop kind, not by food type: type 0 sets entry 16.
    dropChance[kind] = 1.0f;
    dropCount[kind] = 1;
    const Skin* food = foodSprite.pSkin;
    const float foodSize = food ? std::max(food->width, food->height) : 0.0f;
    // Sized from the food's longer side against the bubble skin's height: food of 40 by 60 and a
    // skin 120 high give 1.5 * 60 / 120 = 0.75.
    baseScale = bubble::scaleFromSkin(FOOD_MARGIN * foodSize, pSkin, true, u"food bubble");
}

void FoodBubble::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    wobble.tick(time, dt);
    const float s = bubble::squash(wobble.value);
    scale = V3(baseScale * s, baseScale / s, 1.0f);
    // Without a navigator the bubble stays where it is.
    const V3 at = nav ? nav->position : position;
    position = at;
    updateXform();
    // The food follows the bubble's position but not its squash, and moves at most 2 units up or
    // down from the centre. It has its own transform, which must be updated after the move.
    if (ClientScope scope; scope.runs()) {
        foodSprite.position =
            V3(at.x, at.y + BOB_HEIGHT * std::cos(bobPhase + BOB_RATE * static_cast<float>(time)), at.z);
        foodSprite.updateXform();
    }
    Enemy::tick(time, dt);
}

void FoodBubble::render()
{
    foodSprite.render();
    Enemy::render();
}

// The type is enough for a joiner, because netPostReplicate derives the rest from it.
void FoodBubble::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(foodType);
}

void FoodBubble::local_onHitNoDamage(GameObject*, const V3& at)
{
    bubble::startWobble(wobble);
    if (ClientScope scope; scope.runs()) playPositionalSound(creature::sound(u"bubbleGlop"), at, 0.0f, 1.0f);
}
