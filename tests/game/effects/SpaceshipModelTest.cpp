// The ship model: which of the hull's frames heading and bank choose, paint jobs, thrusters that
// grow with the bank, the colours that travel, and the hull drawn where the model stands.
#include "game/effects/SpaceshipModel.h"

#include "engine/core/stream/Packet.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "support/EffectFixture.h"
#include "support/TestGlobal.h"

#include <cmath>
#include <numbers>

namespace
{

// Drives a ship model through its setters, ticks, packets and rendering, then compares the skins
// and colours its parts end up with. The fixture registers sprite sheets under the names these
// tests look up, so a part's skin can be matched by pointer against one frame of a sheet. Heading
// and bank settle on one frame number, which the hull, its overlays and the paint jobs share.
// Derived values such as thruster colours and scales are read after the call that refreshes them:
// setColours, tick or netPostReplicate.
constexpr float MODEL_PI = std::numbers::pi_v<float>;

class SpaceshipModelTest : public effecttest::EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        addShipSheets();
    }
    void addShipSheets()
    {
        // Each hull sheet is a row of sixteen 32-pixel frames, so the frame numbers expected below
        // run from 0 to 15.
        for (const char16_t* name :
             {u"spaceshipClassicPlain", u"spaceshipClassicCockpit", u"spaceshipClassicSpecular",
              u"spaceshipClassicPaintjobFuselageA", u"spaceshipClassicPaintjobPodsC", u"spaceshipClassicPaintjobWingD"})
            addImage(name, 16 * 32, 32, 16);
        addImage(u"exhaustSpaceship", 64, 16, 2);
    }
    Skin* frameOf(const char16_t* sheet, int i) { return skinSet(sheet)->skins[size_t(i)]; }
};

TEST_F(SpaceshipModelTest, HeadingAndBankChooseTheFrame)
{
    // In mode 0 a level ship heading 0 shows frame 4, and a full bank moves it four frames either
    // way, to 0 or 8. Mode 1 spreads the bank over the whole sheet, mode 2 goes by heading, and
    // the unknown mode 7 falls back to frame 0. A bank of 1.5 is kept as 1.
    struct Row {
        float heading;
        float bank;
        int32_t mode;
        int32_t frame;
        float bankKept;
    } rows[] = {
        {0.0f, 0.0f, 0, 4, 0.0f},      {MODEL_PI, 0.0f, 0, 12, 0.0f}, {0.0f, 1.0f, 0, 8, 1.0f},
        {0.0f, -1.0f, 0, 0, -1.0f},    {0.0f, 1.5f, 1, 15, 1.0f},     {0.0f, -1.0f, 1, 0, -1.0f},
        {MODEL_PI, 0.0f, 2, 15, 0.0f}, {0.0f, 0.3f, 7, 0, 0.3f},
    };
    SpaceshipModel model;
    for (const Row& row : rows) {
        // The heading goes in before setBanking because the part skins are compared straight after
        // that call, with no tick between.
        model.rotation.z = row.heading;
        model.setBanking(row.bank, row.mode);
        SCOPED_TRACE(::testing::Message() << row.heading << " " << row.bank << " mode " << row.mode);
        EXPECT_EQ(model.currentFrame(), row.frame);
        EXPECT_EQ(model.bank, row.bankKept);
        EXPECT_EQ(model.parts[SpaceshipModel::HULL].pSkin, frameOf(u"spaceshipClassicPlain", row.frame));
        EXPECT_EQ(model.parts[SpaceshipModel::COCKPIT].pSkin, frameOf(u"spaceshipClassicCockpit", row.frame));
        EXPECT_EQ(model.parts[SpaceshipModel::SPECULAR_OVERLAY].pSkin, frameOf(u"spaceshipClassicSpecular", row.frame));
    }
}

TEST_F(SpaceshipModelTest, PaintJobsOutsideTheTableShowNothing)
{
    SpaceshipModel model;
    // Paint numbers count from 1, so 1, 3 and 4 select the sheets ending in A, C and D. The
    // untouched model is level at heading 0, hence frame 4.
    model.setPaintJob(1, 3, 4);
    EXPECT_EQ(model.parts[SpaceshipModel::FUSELAGE_PAINT].pSkin, frameOf(u"spaceshipClassicPaintjobFuselageA", 4));
    EXPECT_EQ(model.parts[SpaceshipModel::PODS_PAINT].pSkin, frameOf(u"spaceshipClassicPaintjobPodsC", 4));
    EXPECT_EQ(model.parts[SpaceshipModel::WING_PAINT].pSkin, frameOf(u"spaceshipClassicPaintjobWingD", 4));
    // Zero means no paint, while 4 and 5 lie one past the last pods and wing designs. All three
    // must clear the skins set just above, not leave them standing.
    model.setPaintJob(0, 4, 5);
    for (int part : {SpaceshipModel::FUSELAGE_PAINT, SpaceshipModel::PODS_PAINT, SpaceshipModel::WING_PAINT})
        EXPECT_EQ(model.parts[part].pSkin, nullptr) << part;
    // Only the skin is dropped; the number that was asked for stays in the field.
    EXPECT_EQ(model.podsPaint, 4);
}

TEST_F(SpaceshipModelTest, ThrustersTakeHalfTheExhaustAlphaAndGrowWithTheBank)
{
    SpaceshipModel model;
    // Small distinct numbers show which slot feeds which part: slot 6 reaches the specular
    // overlay, slot 7 the thrusters and slot 8 the flame glow. Halving slot 7's alpha of 255 gives
    // 127, or 0x7f.
    const uint32_t colours[9] = {1, 2, 3, 4, 5, 6, 7, 0xff203040u, 0x80102030u};
    model.setColours(colours);
    EXPECT_EQ(model.thruster1.color, 0x7f203040u);
    EXPECT_EQ(model.thruster2.color, 0x7f203040u);
    EXPECT_EQ(model.parts[SpaceshipModel::SPECULAR_OVERLAY].color, 7u);
    // The particle colour checked next derives from this glow, rounded down: 0x10 is 16, and 16 +
    // 239 / 4 = 75.75 becomes 75, or 0x4b.
    EXPECT_EQ(model.exhaust.flameGlow.color, 0x80102030u);
    // Each channel of the glow a quarter of the way to 255.
    EXPECT_EQ(model.exhaust.particles[0]->color & 0x00ffffffu, 0x004b5763u);

    model.setBanking(0.0f, 0);
    model.tick(0.0, 0.01);
    EXPECT_EQ(model.thruster1.scale.x, 0.0f);
    // A full bank to the negative side still gives a scale of 1, so the thrusters follow the size
    // of the bank and not its sign.
    model.setBanking(-1.0f, 0);
    model.tick(0.0, 0.01);
    EXPECT_EQ(model.thruster1.scale.x, 1.0f);
    EXPECT_EQ(model.thruster2.scale.y, 0.1f);
}

TEST_F(SpaceshipModelTest, ColoursAndPaintJobsTravelInTheModelsState)
{
    SpaceshipModel model;
    const uint32_t colours[9] = {0xff112233u, 2, 3, 4, 5, 6, 7, 0xff203040u, 0x80102030u};
    model.setColours(colours);
    model.setPaintJob(1, 2, 3);
    Packet packet;
    // The same method writes here and reads in the copy below; rewindToRead has to come between
    // the two.
    model.netSerializeState(packet);
    packet.rewindToRead();
    SpaceshipModel copy;
    copy.netSerializeState(packet);
    EXPECT_FALSE(packet.hasReadError());
    // Reading the packet is followed by this call before any part is checked, since thruster
    // colours and paint skins are derived from the state that travelled.
    copy.netPostReplicate();
    EXPECT_EQ(copy.parts[SpaceshipModel::HULL].color, 0xff112233u);
    EXPECT_EQ(copy.thruster1.color, 0x7f203040u);
    EXPECT_EQ(copy.exhaust.flameMain.color, 0xff203040u);
    EXPECT_EQ(copy.fuselagePaint, 1);
    EXPECT_EQ(copy.wingPaint, 3);
    EXPECT_EQ(copy.parts[SpaceshipModel::FUSELAGE_PAINT].pSkin, frameOf(u"spaceshipClassicPaintjobFuselageA", 4));
}

TEST_F(SpaceshipModelTest, TheHullIsDrawnWhereTheModelStands)
{
    startGraphics();
    // SetUp added these sheets before graphics were started, so they are added again here.
    addShipSheets();
    SpaceshipModel model;
    // Every slot but the hull's is zero, so pure green pixels can be counted as hull.
    const uint32_t colours[9] = {0xff00ff00u, 0, 0, 0, 0, 0, 0, 0, 0};
    model.setColours(colours);
    model.position = V3(100.0f, 50.0f, 0.0f);
    model.updateXform();
    auto image = frame([&] { model.render(); });
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            if ((image->pixels[size_t(y) * image->width + x] & 0x00ffffffu) != 0x0000ff00u) continue;
            // A hull pixel may lie up to 20 pixels from the model's position on each axis; one
            // further out means it was drawn in the wrong place.
            const bool near = std::abs(x - px(100.0f)) <= 20 && std::abs(y - py(50.0f)) <= 20;
            (near ? inside : outside)++;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(SpaceshipModelTest, TheProfileModelPaintsItselfFromTheCurrentProfile)
{
    // Declared first, this local outlives both models and the profile reference taken from global.
    testsupport::TestGlobal testGlobal;
    ProfileData& profile = global->profiles.getCurrentProfile();
    profile.unlockableOn[18] = 1; // the gold ship
    // The profile is read during construction, so each change to it is followed by a new model
    // instead of an update to this one.
    ProfileSpaceshipModel gold;
    EXPECT_EQ(gold.parts[SpaceshipModel::HULL].color, 0xffd58218u);
    EXPECT_EQ(gold.parts[SpaceshipModel::SPECULAR_OVERLAY].color, 0xffffe479u);
    EXPECT_EQ(gold.podsPaint, 1);
    EXPECT_EQ(gold.fuselagePaint, 0);

    profile.unlockableOn[18] = 0;
    profile.bodyColour = 0xff123456u;
    profile.fuselagePaintJob = 1;
    profile.paintOpacity = 0;
    ProfileSpaceshipModel own;
    EXPECT_EQ(own.parts[SpaceshipModel::HULL].color, 0xff123456u);
    EXPECT_EQ(own.parts[SpaceshipModel::FUSELAGE_PAINT].color >> 24, 32u) << "opacity level 0";
    EXPECT_EQ(own.parts[SpaceshipModel::FUSELAGE_PAINT].pSkin, frameOf(u"spaceshipClassicPaintjobFuselageA", 4));

    // The owner turns it with spin; the frames follow the heading alone.
    own.spin = 3.0f * MODEL_PI;
    // One short tick turns a spin of 3π into a heading of π: spin is an angle, not a rate, and
    // whole turns are taken off. Frame 15 agrees with the mode 2 row for heading π in the first
    // test.
    own.tick(0.0, 0.01);
    EXPECT_FLOAT_EQ(own.rotation.z, MODEL_PI);
    EXPECT_EQ(own.currentFrame(), 15);
}

} // namespace
