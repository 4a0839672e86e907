// The in-game background.
#include "game/session/ContextBackgroundBlender.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/effects/ScreenOverlays.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"
#include "game/shell/Starfield.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace
{

// Draws what lies behind the play area and keeps its settings alike across peers. A public setter
// only sends an RPC; the RPC's execute() runs the matching local_ body, which stores the value and
// passes it to the starfields or rebuilds the foreground effects. Each frame tickContents advances
// only what the current mode needs, then renderContents scales the backdrops to the camera and
// draws that mode. The mode field therefore steers both halves of the frame, while the blend and
// flash levels reach the picture as alpha values.
int32_t detailLevel()
{
    return global ? global->configuration.detail : 0;
}

// Null when the parent is missing or is not a GameController, so callers must test the result.
GameController* owningController(const ContextBackgroundBlender& background)
{
    return dynamic_cast<GameController*>(static_cast<ZeqBase*>(background.parent));
}

// The y of the loaded level's camera, when there is a level.
bool levelCameraHeight(const GameController* gc, float& y)
{
    // Leaves y untouched on failure, so a caller can preset the value it wants without a level.
    if (!gc || !gc->currentLevel || !gc->levelCamera) return false;
    y = gc->levelCamera->eye.y;
    return true;
}

} // namespace

namespace backgroundcalls
{

// Shared base of the four calls. The cast in background() is unchecked: target must be a
// ContextBackgroundBlender, the type each derived call names in serializeTarget.
class RPCBackgroundCall : public RPC
{
public:
    using RPC::RPC;
    ContextBackgroundBlender* background() const { return static_cast<ContextBackgroundBlender*>(target); }
};

class RPCContextBackgroundBlenderSetMode : public RPCBackgroundCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContextBackgroundBlenderSetMode(ZeqBase* t = nullptr, int32_t m = 0)
        : RPCBackgroundCall(true, true, false, t), mode(m)
    {
    }
    void serialize(Packet& packet) override
    {
        // The target goes first and the value after it; keep this order in step on all peers,
        // since nothing in the data names the fields.
        serializeTarget<ContextBackgroundBlender>(packet);
        packet.doVarInt(mode);
    }
    void execute() override { background()->local_setMode(mode); }
    int32_t mode;
};

class RPCContextBackgroundBlenderSetStarfieldSpeed : public RPCBackgroundCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContextBackgroundBlenderSetStarfieldSpeed(ZeqBase* t = nullptr, float s = 0.0f, bool b = false)
        : RPCBackgroundCall(true, true, false, t), speed(s), bBlend(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<ContextBackgroundBlender>(packet);
        packet.doFloat16(speed);
        packet.doBool(bBlend);
    }
    void execute() override { background()->local_setStarfieldSpeed(speed, bBlend); }
    float speed;
    bool bBlend;
};

class RPCContextBackgroundBlenderSetStarfieldDirection : public RPCBackgroundCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContextBackgroundBlenderSetStarfieldDirection(ZeqBase* t = nullptr, float d = 0.0f)
        : RPCBackgroundCall(true, true, false, t), direction(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<ContextBackgroundBlender>(packet);
        // The direction travels as its four raw bytes, unlike the speed, which goes through
        // doFloat16.
        packet.doBytes(&direction, 4);
    }
    void execute() override { background()->local_setStarfieldDirection(direction); }
    float direction;
};

class RPCContextBackgroundBlenderSetStarfieldStyle : public RPCBackgroundCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContextBackgroundBlenderSetStarfieldStyle(ZeqBase* t = nullptr, int32_t s = 0)
        : RPCBackgroundCall(true, true, false, t), style(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<ContextBackgroundBlender>(packet);
        packet.doVarInt(style);
    }
    void execute() override { background()->local_setStarfieldStyle(style); }
    int32_t style;
};

} // namespace backgroundcalls

using namespace backgroundcalls;

ZEQ_REGISTER_CLASS_ID(ContextBackgroundBlender, ContextBlender, 0x1cef93a5);
// The calls name RPC as their base because RPCBackgroundCall declares no class record of its own.
ZEQ_REGISTER_CLASS_ID(RPCContextBackgroundBlenderSetMode, RPC, 0xe7bb8169);
ZEQ_REGISTER_CLASS_ID(RPCContextBackgroundBlenderSetStarfieldSpeed, RPC, 0xe72e8fb4);
ZEQ_REGISTER_CLASS_ID(RPCContextBackgroundBlenderSetStarfieldDirection, RPC, 0x045f26f3);
ZEQ_REGISTER_CLASS_ID(RPCContextBackgroundBlenderSetStarfieldStyle, RPC, 0x93eab183);

ContextBackgroundBlender::ContextBackgroundBlender() : starfield(std::make_unique<Starfield>(false))
{
    layerBlend.setValue(0.0f);
    flashLevel.setValue(0.0f);
    if (ClientScope scope; scope.runs() && detailLevel() >= 1) {
        hyperspaceStarfield = std::make_unique<Starfield>(true);
        // Clears the alpha so that the layer starts invisible, in line with layerBlend at 0;
        // tickContents writes the alpha from then on.
        hyperspaceStarfield->color &= 0x00FFFFFFu;
    }
    // Our storm sky is as large as the underwater backdrop; both are scaled to cover the view.
    const V3 cover(BACKDROP_SCALE, BACKDROP_SCALE, BACKDROP_SCALE);
    // The skins are optional: a backdrop whose skin is not found keeps a null pSkin, which
    // coverView and renderContents test before using it.
    underwaterBackdrop.setPlacement(findOptionalSkin(u"underwaterBG:0"), nullptr, nullptr, &cover, nullptr, nullptr);
    stormBackdrop.setPlacement(findOptionalSkin(u"storm1:0"), nullptr, nullptr, &cover, nullptr, nullptr);
    stormFlash.setPlacement(findOptionalSkin(u"storm2:0"), nullptr, nullptr, &cover, nullptr, nullptr);
    // The flash starts fully transparent, and renderContents leaves it out while its alpha is 0.
    stormFlash.color &= 0x00FFFFFFu;
    for (Renderable* backdrop : {&underwaterBackdrop, &stormBackdrop, &stormFlash})
        backdrop->bSkipVisibility = true;
}

// Defined here because the header only forward-declares Starfield, and unique_ptr needs the
// complete type to delete it.
ContextBackgroundBlender::~ContextBackgroundBlender() = default;

void ContextBackgroundBlender::netSerializeState(Packet& packet)
{
    // The base state comes first; new fields must be added so that every peer handles them in the
    // same order.
    ContextBlender::netSerializeState(packet);
    packet.doFloat16(starfieldSpeed);
    packet.doFloat16(starfieldDirection);
}

void ContextBackgroundBlender::netPostReplicate()
{
    ContextBlender::netPostReplicate();
    // The replicated fields are plain floats, so they have to be handed to the starfield before
    // they show.
    starfield->speed.moveTo(starfieldSpeed, 0.0f);
    starfield->direction.moveTo(starfieldDirection, 0.0f);
}

// ---- senders ----

void ContextBackgroundBlender::setMode(int32_t newMode)
{
    // Nothing changes in this function itself; the mode changes when the call executes
    // local_setMode.
    RPCContextBackgroundBlenderSetMode(this, newMode).call();
}

void ContextBackgroundBlender::setStarfieldSpeed(float speed, bool bBlend)
{
    RPCContextBackgroundBlenderSetStarfieldSpeed(this, speed, bBlend).call();
}

void ContextBackgroundBlender::setStarfieldDirection(float direction)
{
    RPCContextBackgroundBlenderSetStarfieldDirection(this, direction).call();
}

void ContextBackgroundBlender::setStarfieldStyle(int32_t style)
{
    RPCContextBackgroundBlenderSetStarfieldStyle(this, style).call();
}

// ---- bodies ----

void ContextBackgroundBlender::local_setMode(int32_t newMode)
{
    // Repeating the current mode keeps the running foreground effects instead of restarting them.
    if (newMode == mode) return;
    // Stored before the foreground is looked up, so the backdrop changes even when there is no
    // controller or overlay context.
    mode = newMode;
    GameController* gc = owningController(*this);
    Context* foreground = gc ? gc->overlayContext : nullptr;
    if (!foreground) return;
    // Last first; only the local effects this context put there (a registered object is never
    // deleted from here).
    for (ZeqBase* child = foreground->getLastChild(); child;) {
        // Read before the child is deleted, as its link is gone afterwards.
        ZeqBase* previous = static_cast<ZeqBase*>(child->prev);
        if (child->objectUID <= 0) {
            foreground->removeChild(child);
            delete child;
        }
        child = previous;
    }
    ClientScope scope;
    // The old effects are already removed at this point, so a peer that does not draw, or has
    // detail 0, ends up with an empty effect layer.
    if (!scope.runs() || detailLevel() < 1) return;
    if (mode == MODE_UNDERWATER) {
        auto* caustics = new WaterCaustics;
        // The caustics darken with the depth of the level's camera, as the backdrop does. The
        // controller holds the foreground context, so it outlives them.
        caustics->cameraHeight = [gc] {
            // Stays at 240 without a level, the height at which underwaterTint is still white. The
            // lambda runs anew at each call, so it follows a level that loads later.
            float y = 240.0f;
            levelCameraHeight(gc, y);
            return y;
        };
        foreground->addChild(caustics);
    } else if (mode == MODE_STORM) {
        foreground->addChild(new StormForeground);
    }
}

void ContextBackgroundBlender::local_setStarfieldSpeed(float speed, bool bBlend)
{
    // A NaN or infinite speed drops the whole call, blend included; once inside an interpolated
    // value it would spoil the later frames.
    if (!std::isfinite(speed)) return;
    // Kept beside the eased value because netSerializeState sends this target, not the speed
    // reached so far.
    starfieldSpeed = speed;
    starfield->speed.moveTo(speed, 0.0f);
    if (hyperspaceStarfield) hyperspaceStarfield->speed.moveTo(speed, 0.0f);
    // Moves even where there is no hyperspace starfield, since blendLevel() reports this value to
    // others.
    layerBlend.moveTo(bBlend ? 1.0f : 0.0f, 0.0f);
}

void ContextBackgroundBlender::local_setStarfieldDirection(float direction)
{
    if (!std::isfinite(direction)) return;
    starfieldDirection = direction;
    starfield->direction.moveTo(direction, 0.0f);
    if (hyperspaceStarfield) hyperspaceStarfield->direction.moveTo(direction, 0.0f);
}

void ContextBackgroundBlender::local_setStarfieldStyle(int32_t style)
{
    // Only the normal starfield takes the style; the hyperspace one keeps its own.
    starfield->setMode(style);
}

// Takes the circle that encloses the view, widened by the eye's offset from the origin, and fits
// it into the backdrop's shorter side. With the eye at (0, 0, -400) and aspect 0.75 the half
// extents are 400 and 300, so the reach is 500: a shorter side of 200 needs 1000 / 200 = 5, while
// one of 400 needs 2.5 and gets BACKDROP_SCALE, 4. Moving the eye to x 30, y 40 adds 50 to the
// reach.
float ContextBackgroundBlender::coverScale(const Camera& view, float backdropWidth, float backdropHeight)
{
    // The view at z = 0 is |eye.z| wide either side and `aspect` times that high; any roll turns
    // it about its centre, so the backdrop must reach the corners in every direction.
    const float halfWidth = std::fabs(view.eye.z);
    const float halfHeight = view.aspect * halfWidth;
    const float reach = std::hypot(halfWidth, halfHeight) + std::hypot(view.eye.x, view.eye.y);
    const float side = std::min(backdropWidth, backdropHeight);
    // The negated test also catches a NaN side, which a plain comparison with zero would let
    // through to the division.
    if (!(side > 0.0f) || !std::isfinite(reach)) return BACKDROP_SCALE;
    return std::max(BACKDROP_SCALE, 2.0f * reach / side);
}

void ContextBackgroundBlender::coverView()
{
    if (!camera) return;
    for (Renderable* backdrop : {&underwaterBackdrop, &stormBackdrop, &stormFlash}) {
        if (!backdrop->pSkin) continue;
        const float s = coverScale(*camera, backdrop->pSkin->width, backdrop->pSkin->height);
        // The scale is uniform, so x stands for all three axes; an unchanged scale saves
        // rebuilding the transform.
        if (backdrop->scale.x == s) continue;
        backdrop->scale = V3(s, s, s);
        backdrop->updateXform();
    }
}

UColor ContextBackgroundBlender::underwaterTint(float cameraY)
{
    // Maps 240 to 0 and -1200 to 1. At -480 d is 0.5, so red and green become 127 and blue 229,
    // both cut down from a half: 0xFF7F7FE5.
    const float d = std::clamp((cameraY - 240.0f) / -1440.0f, 0.0f, 1.0f);
    const auto rg = static_cast<uint32_t>(static_cast<int32_t>(255.0f - 255.0f * d));
    const auto b = static_cast<uint32_t>(static_cast<int32_t>(255.0f - 51.0f * d));
    return 0xFF000000u | rg << 16 | rg << 8 | b;
}

// ---- frame ----

void ContextBackgroundBlender::tickContents(double time, double dt)
{
    ContextBlender::tickContents(time, dt);
    ClientScope scope;
    if (!scope.runs()) return;
    // Advances in every mode, so a blend begun under another backdrop goes on while the stars are
    // hidden.
    layerBlend.tick(time, dt);
    if (mode == MODE_STARFIELD) {
        starfield->tick(time, dt);
        if (hyperspaceStarfield) {
            hyperspaceStarfield->tick(time, dt);
            // A blend of 0.5 gives alpha 127. Only the top byte is replaced, so the layer's own
            // colour survives.
            const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(layerBlend.value * 255.0f)) & 0xFFu;
            hyperspaceStarfield->color = (hyperspaceStarfield->color & 0x00FFFFFFu) | alpha << 24;
        }
    } else if (mode == MODE_UNDERWATER) {
        // Without a level the tint keeps its last colour.
        if (float y = 0.0f; levelCameraHeight(owningController(*this), y)) underwaterBackdrop.color = underwaterTint(y);
    } else if (mode == MODE_STORM) {
        // The due time does not move in other modes, so a storm that begins after it has passed
        // thunders on its first tick.
        if (time > nextThunderTime) {
            // Two named draws fix which random number shapes the flash and which sets the wait. An
            // r2 of 0.5 puts the next thunder 0.5 * 7 + 3 = 6.5 s ahead.
            const float r1 = gameRandom.getF();
            const float r2 = gameRandom.getF();
            flashLevel.setValue(1.0f);
            flashLevel.moveTo(0.0f, r1 * 0.5f + 0.5f);
            nextThunderTime = time + static_cast<double>(r2) * 7.0 + 3.0;
            GameController::playNamedSound(u"thunder1", 1.0f);
        }
        flashLevel.tick(time, dt);
        // Clamped before it becomes a byte: a value outside 0 to 1 would spill over the alpha bits
        // or wrap.
        const float level = std::clamp(flashLevel.value, 0.0f, 1.0f);
        stormFlash.color =
            (stormFlash.color & 0x00FFFFFFu) | static_cast<uint32_t>(static_cast<int32_t>(255.0f * level)) << 24;
    }
}

void ContextBackgroundBlender::renderContents()
{
    NetRole* role = THEROLE;
    const bool bServer = role && role->isServer();
    // On a peer that is not a server and not in release mode, holding F3 replaces the whole
    // background with a half-transparent blue rectangle over the camera's view. It returns before
    // the base class draws, so nothing else of this context appears.
    if (!bServer && zeq && !zeq->bRelease && zeq->pZeqInput && zeq->pZeqInput->isKeyDown(DIK_F3) && camera) {
        const View view{camera->eye, camera->target, camera->aspect};
        const float w = zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenWidth) : SCREEN_WIDTH;
        const float h = zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenHeight) : w * 0.6f;
        // Screen corners are turned into world positions, so the rectangle follows the camera.
        // Height falls back to 0.6 of the width without graphics.
        const V3 lowerLeft = pointerInView(view, 0.0f, 0.0f, w);
        const V3 upperRight = pointerInView(view, w, h, w);
        drawFilledRect(FloatRect{lowerLeft.x, upperRight.y, upperRight.x, lowerLeft.y}, 0x800000FFu);
        return;
    }
    ContextBlender::renderContents();
    // The camera stands where it is drawn from only now: a backdrop scaled in the tick would show
    // black edges for a frame of a fast zoom.
    if (mode == MODE_UNDERWATER || mode == MODE_STORM) coverView();
    switch (mode) {
    case MODE_STARFIELD:
        starfield->render();
        // Drawn after the normal stars, so that its alpha fades it in over them.
        if (hyperspaceStarfield) hyperspaceStarfield->render();
        break;
    case MODE_UNDERWATER:
        if (underwaterBackdrop.pSkin) underwaterBackdrop.render();
        break;
    case MODE_BLACK:
        if (zeq && zeq->pZeqGraphics) zeq->pZeqGraphics->clear(0xFF000000u);
        break;
    case MODE_STORM:
        if (stormBackdrop.pSkin) stormBackdrop.render();
        if (stormFlash.pSkin && detailLevel() >= 1 && (stormFlash.color >> 24) != 0) stormFlash.render();
        break;
    default:
        break;
    }
}
