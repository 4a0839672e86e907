// The ship model, its exhaust and the profile-painted form.
#include "game/effects/SpaceshipModel.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/AirBubble.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ContextBackgroundBlender.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Draws a ship as stacked sprites that show the same frame number from different sheets.
// setBanking turns heading and bank into that frame and showFrame hands it to the parts; setModel
// and setPaintJob swap sheets and show the current frame again. Each tick places the exhaust and
// side thrusters from the ship's own placement, so that has to be settled first. Colours and paint
// numbers go through the packet, and the paint sheets are looked up again from the numbers. The
// profile form takes its heading from a spin angle and then runs the same tick.
constexpr float PI = std::numbers::pi_v<float>;

// The index is chosen from the hull's frame count, so a sheet with fewer frames shows its last one
// instead of being read past its end.
Skin* frameOf(Texture* sheet, int32_t index)
{
    if (!sheet || sheet->skins.empty()) return nullptr;
    return sheet->skins[static_cast<size_t>(std::clamp<int32_t>(index, 0, int32_t(sheet->skins.size()) - 1))];
}

void showSkin(Renderable& part, Skin* skin)
{
    if (part.pSkin != skin) part.setSkin(skin);
}

uint8_t alphaOf(UColor c)
{
    return static_cast<uint8_t>(c >> 24);
}

// The alpha must be 255 or less: higher bits are shifted out, so 256 would come out as 0.
UColor withAlpha(UColor c, uint32_t alpha)
{
    return (c & 0x00ffffffu) | (alpha << 24);
}

// Every channel a quarter of the way to 255.
UColor lightened(UColor c)
{
    UColor result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = (c >> shift) & 0xffu;
        // A channel of 100 becomes 138 (138.75 cut to an integer) and 255 stays 255. Alpha is
        // raised like the colours, so 0 becomes 63.
        v = static_cast<uint32_t>(static_cast<float>(v) + static_cast<float>(255 - v) * 0.25f);
        result |= v << shift;
    }
    return result;
}

// Paint numbers start at 1. Any other number, or an empty slot, gives no sheet, which ends as a
// null skin that the model's render skips.
Texture* paintSheet(const char16_t* const names[4], int32_t value)
{
    if (value < 1 || value > 4 || !names[value - 1]) return nullptr;
    return findOptionalTexture(names[value - 1]);
}

} // namespace

bool spaceshipUnderWater()
{
    // Without a role there is no running game to be under water in.
    if (!THEROLE) return false;
    GameController* gc = GameController::current();
    if (!gc) return false;
    // What the background shows, which changes at the next planet's introduction, not when the
    // planet number moves on at the end of the last wave.
    if (ContextBackgroundBlender* background = gc->background())
        return background->getMode() == ContextBackgroundBlender::MODE_UNDERWATER;
    return GameController::backgroundMode(gc->planet) == 2;
}

// ---- exhaust ----

SpaceshipExhaust::SpaceshipExhaust()
{
    flameMain.setSkin(findOptionalSkin(u"exhaustSpaceship:0"));
    flameGlow.setSkin(findOptionalSkin(u"exhaustSpaceship:1"));
    Skin* puff = findOptionalSkin(u"particleExhaust:0");
    for (int i = 0; i < count; ++i) {
        auto particle = std::make_unique<Particle>();
        particle->setSkin(puff);
        particle->age = gameRandom.getF();
        respawn(*particle);
        particles.push_back(std::move(particle));
    }
    setColours(0xffffffffu, 0xffffffffu);
    // The skins are set before this because setFlameSize reads the main flame's height. prewarm
    // comes last because the respawn above has made each particle visible.
    setFlameSize(16.0f, 1.0f);
    prewarm();
}

// Scale sets the width and the particle speed but lengthens the flame only above 1: length 32
// gives 64 at scale 2 and still 32 at scale 0.5. Under water, length 16 at scale 1 becomes 8 at
// 0.125, and the particle speed drops from 100 to 12.5.
void SpaceshipExhaust::setFlameSize(float length, float scale)
{
    if (spaceshipUnderWater()) {
        length *= 0.5f;
        scale *= 0.125f;
    }
    flameLength = scale > 1.0f ? length * scale : length;
    flameScale = flameScaleX = scale;
    const float height = flameMain.pSkin ? static_cast<Quad*>(flameMain.pSkin)->height : 0.0f;
    // Stretches the skin to flameLength units; the fallback of 1 avoids dividing by zero when
    // there is no skin or no height.
    flameScaleY = height > 0.0f ? flameLength / height : 1.0f;
    particleSpeed = scale * 100.0f;
}

void SpaceshipExhaust::setColours(UColor main, UColor glow)
{
    flameMain.color = main;
    flameGlow.color = glow;
    for (auto& particle : particles)
        particle->color = lightened(glow);
}

// Hidden particles still age in tick and appear at their next respawn. At a rate of 1.3 that takes
// at most about 0.77 s.
void SpaceshipExhaust::prewarm()
{
    for (auto& particle : particles) {
        particle->bHidden = true;
        particle->age = gameRandom.getF();
    }
}

void SpaceshipExhaust::respawn(Particle& particle)
{
    // Keeps the overshoot, so an age of 1.04 restarts at 0.04 and the particles stay spread out in
    // time whatever the frame length.
    particle.age = std::fmod(particle.age, 1.0f);
    particle.rate = 1.3f;
    // One draw, from -1 to 1 across the flame, decides size, direction, starting point and opacity
    // together. At the middle (0) a particle has scale 0.5, flies straight back and starts at
    // alpha 255; at either edge it has scale 0.25, leans outward by a sixteenth of PI and starts
    // at alpha 32.
    const float d = 2.0f * gameRandom.getF() - 1.0f;
    const float s = (std::cos(d * PI / 2.0f) * 0.5f + 0.5f) * 0.5f;
    particle.scale = V3(s, s, 1.0f);
    const float f = (d + 1.0f) * 0.5f * PI / 8.0f - PI / 16.0f + (rotation.z + PI);
    const float side = flameLength * 0.5f * d * 0.5f;
    // Both ends of the path are fixed here from the exhaust's present place and heading, so a
    // particle already under way keeps its course when the ship turns.
    particle.from =
        V3(position.x + side * std::cos(f + PI / 2.0f), position.y + side * std::sin(f + PI / 2.0f), position.z);
    particle.to =
        V3(particle.from.x + particleSpeed * std::cos(f), particle.from.y + particleSpeed * std::sin(f), position.z);
    particle.bHidden = false;
    particle.startAlpha = static_cast<uint8_t>(255.0f - std::fabs(d) * 223.0f);
}

void SpaceshipExhaust::tick(double time, double dt)
{
    // The flicker grows with the flame: 12.5 percent of the width at scale 1, and no more than 25
    // percent from scale 2 up. The length changes the other way by about a quarter as much.
    const float a = std::min(flameScale * 0.125f, 0.25f);
    const float w = std::sin(64.0f * static_cast<float>(time)) * a;
    scale = V3((1.0f + w) * flameScaleX, flameScaleY / (1.0f + w / 4.0f), 1.0f);
    // The scale has just changed, so the matrix is rebuilt before both flames take it over.
    updateXform();
    flameMain.setPostMatrix(xform);
    flameGlow.setPostMatrix(xform);
    if (effectDetailLevel() > 0) {
        const bool underWater = spaceshipUnderWater();
        for (auto& particle : particles) {
            particle->age += particle->rate * static_cast<float>(dt);
            if (particle->age >= 1.0f) {
                respawn(*particle);
                // Under water each respawn also releases one bubble, so the bubble rate follows
                // from the particle count and their rate.
                if (underWater) {
                    const double life = 0.5 + gameRandom.getF();
                    const float size = 1.0f + 3.0f * gameRandom.getF();
                    bubbles.addChild(
                        new AirBubble(position, size, 0xffffffffu, life, 2.0f * particleSpeed, rotation.z + PI));
                }
            }
            const float t = particle->age;
            particle->position = V3(particle->from.x + (particle->to.x - particle->from.x) * t,
                                    particle->from.y + (particle->to.y - particle->from.y) * t, particle->from.z);
            // Fades in a straight line from startAlpha to nothing: 200 is 100 halfway along. The
            // age is below 1 here, so the result fits a byte.
            particle->color = withAlpha(particle->color, static_cast<uint32_t>(particle->startAlpha * (1.0f - t)));
            particle->updateXform();
        }
    }
    // Ticked outside the detail and water checks, so bubbles already released can finish after
    // either changes.
    bubbles.tick(time, dt);
    Renderable::tick(time, dt);
}

void SpaceshipExhaust::render()
{
    flameMain.render();
    flameGlow.render();
    for (auto& particle : particles)
        particle->render();
    bubbles.render();
}

void SpaceshipExhaust::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doInt32(flameMain.color);
    packet.doInt32(flameGlow.color);
}

// ---- model ----

SpaceshipModel::SpaceshipModel()
{
    Skin* thruster = findOptionalSkin(u"exhaustSpaceship:0");
    thruster1.setSkin(thruster);
    thruster2.setSkin(thruster);
    // The model comes first because setBanking needs the hull's frame count; until then the frame
    // is -1 and showFrame does nothing.
    setModel(1);
    setBanking(0.0f, 0);
}

// The frame number is kept, not worked out again for the new hull; frameOf clamps it until the
// next setBanking.
void SpaceshipModel::setModel(int32_t newModel)
{
    model = newModel;
    if (newModel == 1) {
        hullSheet = findOptionalTexture(u"spaceshipClassicPlain");
        cockpitSheet = findOptionalTexture(u"spaceshipClassicCockpit");
        specularSheet = findOptionalTexture(u"spaceshipClassicSpecular");
    } else if (newModel == 2) {
        hullSheet = findOptionalTexture(u"spaceshipKestrov");
    }
    showFrame();
}

void SpaceshipModel::setColours(const uint32_t colours[9])
{
    // The array index is the Part value, so reordering the enum would send colours to the wrong
    // parts.
    for (int i = 0; i < PARTS; ++i)
        parts[i].color = colours[i];
    // Side thrusters share the main flame's colour at half its alpha: 255 becomes 127.
    const UColor thruster = withAlpha(colours[7], alphaOf(colours[7]) >> 1);
    thruster1.color = thruster2.color = thruster;
    exhaust.setColours(colours[7], colours[8]);
}

void SpaceshipModel::setPaintJob(int32_t fuselage, int32_t pods, int32_t wing)
{
    static const char16_t* const fuselageNames[4] = {
        u"spaceshipClassicPaintjobFuselageA", u"spaceshipClassicPaintjobFuselageB",
        u"spaceshipClassicPaintjobFuselageC", u"spaceshipClassicPaintjobFuselageD"};
    static const char16_t* const podsNames[4] = {u"spaceshipClassicPaintjobPodsA", u"spaceshipClassicPaintjobPodsB",
                                                 u"spaceshipClassicPaintjobPodsC", nullptr};
    static const char16_t* const wingNames[4] = {u"spaceshipClassicPaintjobWingA", u"spaceshipClassicPaintjobWingB",
                                                 u"spaceshipClassicPaintjobWingC", u"spaceshipClassicPaintjobWingD"};
    // The numbers are kept beside the sheets because they are what netSerializeState sends.
    fuselagePaint = fuselage;
    podsPaint = pods;
    wingPaint = wing;
    fuselagePaintSheet = paintSheet(fuselageNames, fuselage);
    podsPaintSheet = paintSheet(podsNames, pods);
    wingPaintSheet = paintSheet(wingNames, wing);
    showFrame();
}

void SpaceshipModel::setBanking(float newBank, int32_t mode)
{
    bank = std::clamp(newBank, -1.0f, 1.0f);
    const int32_t frames = hullSheet ? static_cast<int32_t>(hullSheet->skins.size()) : 0;
    const float F = static_cast<float>(frames);
    const float h = rotation.z;
    float b = 0.0f;
    // With 64 frames and no bank, heading 0 gives frame 16 and heading PI gives 48; full bank
    // moves that by 16 either way. The cosine makes headings left and right of the axis share
    // frames.
    if (mode == 0)
        b = F * (0.25f - (std::cos(h) - 1.0f) * 0.25f + bank * 0.25f);
    else if (mode == 1)
        b = F * (bank + 1.0f) * 0.5f;
    else if (mode == 2)
        b = F * (1.0f - std::cos(h)) * 0.5f;
    // The chosen place in the sheet mapped to -1 to 1, which tick uses to swing the thrusters. It
    // includes the heading's share, unlike bank.
    apparentBank = frames > 0 ? 2.0f * std::clamp(b / F, 0.0f, 1.0f) - 1.0f : -1.0f;
    // The top of the range lands one past the end (64 of 64), so it is clamped to the last frame.
    frame = frames > 0 ? std::clamp(static_cast<int32_t>(b), 0, frames - 1) : -1;
    showFrame();
}

void SpaceshipModel::showFrame()
{
    // Without a frame the parts keep their skins. With one, a missing sheet clears its part, which
    // is how a paint job is taken off.
    if (frame < 0) return;
    showSkin(parts[HULL], frameOf(hullSheet, frame));
    showSkin(parts[COCKPIT], frameOf(cockpitSheet, frame));
    showSkin(parts[SPECULAR], frameOf(specularSheet, frame));
    showSkin(parts[SPECULAR_OVERLAY], frameOf(specularSheet, frame));
    showSkin(parts[FUSELAGE_PAINT], frameOf(fuselagePaintSheet, frame));
    showSkin(parts[PODS_PAINT], frameOf(podsPaintSheet, frame));
    showSkin(parts[WING_PAINT], frameOf(wingPaintSheet, frame));
}

void SpaceshipModel::updateXform()
{
    Renderable::updateXform();
    // The parts have no placement of their own and take the ship's matrix, so the base class has
    // to build it first.
    for (Renderable& part : parts) {
        part.setPostMatrix(xform);
        part.updateXform();
    }
}

void SpaceshipModel::tick(double time, double dt)
{
    exhaust.position = local2world(V3(-14.0f, 0.0f, 0.0f));
    exhaust.rotation.z = rotation.z;
    exhaust.tick(time, dt);
    if (model == 1 && effectDetailLevel() >= 1) {
        // k runs from 0 to about 2.15 as the apparent bank goes from -1 to 1, moving both
        // thrusters along an ellipse of 8 by 28 units centred 25 behind the ship. At apparent bank
        // 0 they sit on opposite sides, at about y = 25 and -26.
        const float k = (apparentBank + 1.0f) * 0.5f * 1.37f * PI / 2.0f;
        const float angles[2] = {0.6283185f - k + PI / 2.0f, 1.4608406f - k - PI / 2.0f};
        Renderable* thrusters[2] = {&thruster1, &thruster2};
        for (int i = 0; i < 2; ++i) {
            thrusters[i]->position =
                local2world(V3(8.0f * std::cos(angles[i]) - 25.0f, 28.0f * std::sin(angles[i]), 0.0f));
            thrusters[i]->rotation.z = exhaust.rotation.z;
            // The length follows the bank itself, so a level ship shows no side flames.
            thrusters[i]->scale = V3(std::fabs(bank), 0.1f, 1.0f);
            thrusters[i]->updateXform();
        }
    }
    Renderable::tick(time, dt);
}

void SpaceshipModel::render()
{
    exhaust.render();
    if (model == 1 && effectDetailLevel() > 0 && !spaceshipUnderWater()) {
        thruster1.render();
        thruster2.render();
    }
    // Differs from the enum order: the specular sheet is drawn once under the paint and once over
    // it, with a colour of its own each time.
    const Part order[PARTS] = {HULL, COCKPIT, SPECULAR, FUSELAGE_PAINT, PODS_PAINT, WING_PAINT, SPECULAR_OVERLAY};
    for (Part p : order)
        if (parts[p].pSkin) parts[p].render();
}

void SpaceshipModel::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    for (Renderable& part : parts)
        packet.doInt32(part.color);
    packet.doInt32(thruster1.color);
    packet.doInt32(thruster2.color);
    packet.doVarInt(fuselagePaint);
    packet.doVarInt(podsPaint);
    packet.doVarInt(wingPaint);
    exhaust.netSerializeState(packet);
}

// Sheet pointers are local to each peer, so they are found again from the numbers just received.
void SpaceshipModel::netPostReplicate()
{
    setPaintJob(fuselagePaint, podsPaint, wingPaint);
}

// ---- profile model ----

ProfileSpaceshipModel::ProfileSpaceshipModel()
{
    setModel(1);
    exhaust.setFlameSize(32.0f, 1.0f);
    flameScale.setValue(1.0f);
    ProfileManager* profiles = PlayerInfo::currentProfiles();
    // Without profiles the ship keeps the base model's look, unpainted.
    if (!profiles) return;
    const ProfileData& p = profiles->getCurrentProfile();
    const PlayerInfo::ShipLook look = PlayerInfo::profileShipLook(p);
    setColours(look.colours);
    setPaintJob(look.paintJob[0], look.paintJob[1], look.paintJob[2]);
}

void ProfileSpaceshipModel::tick(double time, double dt)
{
    flameScale.tick(time, dt);
    spin = std::fmod(spin, 2.0f * PI);
    // fmod keeps the sign, so a spin of -0.5 is lifted to about 5.78.
    if (spin < 0.0f) spin += 2.0f * PI;
    exhaust.setFlameSize(model == 2 ? 64.0f : 32.0f, flameScale.value);
    rotation.z = spin;
    // Reads rotation.z, so it must follow the line above. Half a turn runs through the whole sheet
    // and the other half runs back.
    setBanking(0.0f, 2);
    if (auto* other = dynamic_cast<Renderable*>(follower.get())) {
        other->position =
            V3(position.x + followerOffset.x, position.y + followerOffset.y, position.z + followerOffset.z);
        other->updateXform();
    }
    // Brings the matrix up to the new heading before the base tick places exhaust and thrusters by
    // it.
    updateXform();
    SpaceshipModel::tick(time, dt);
}
