// The medals screen on the real engine and game: locked medals (greyed, with a padlock) and stacks
// by the profile's counts, the hover that enlarges a medal and shows its texts only close up, the tabs that glide in to
// a page, BACK that glides out before it can close, the title's fit, and each medal's name under it,
// its texts large enough to read at a glance at 1024 x 768 pixels.
#include "game/frontend/career/ContextCareerMedals.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/career/MedalItem.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"
#include "support/GameFixture.h"
#include "support/TextContrast.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace career_medals_test
{

// Drives the real medals screen through the fixture and judges it in two ways. Most tests set the
// profile's counters first, then open the screen, press tabs or point at medals, step frames until
// the glides and fades are over, and read the screen's objects. The tests of how things look
// capture frames instead, often the same view with and without one element, so that the differing
// pixels are that element alone. Whatever a test hides for such a capture it puts back before
// going on.
class CareerMedalsTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
        for (auto& medal : profile().medals)
            medal.counter = 0;
    }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    // The screen is handed to the context manager and not deleted here, so the pointer is good
    // only while the screen is open. One frame is run so that a test starts from a screen that has
    // ticked once.
    ContextCareerMedals* open()
    {
        auto* screen = new ContextCareerMedals();
        game->contextManager->addChildContext(screen);
        frame();
        return screen;
    }
    // Keeps the order of the view's children and passes over those that are no medals. The test of
    // a new profile relies on that order when it checks indices 0, 9 and 12.
    static std::vector<MedalItem*> medals(ContextCareerMedals& screen)
    {
        std::vector<MedalItem*> out;
        for (ChildIterator it(screen.medalView); !it.bDone; it.next())
            if (auto* medal = dynamic_cast<MedalItem*>(it.get<ZeqBase>())) out.push_back(medal);
        return out;
    }
    // Difficulties 0, 1 and 2 stand on pages at -w, 0 and +w, so difficulty 2 is looked for at (2
    // - 1) * w. The exact float comparison holds because the factors are whole numbers. Null when
    // no medal matches.
    static MedalItem* find(ContextCareerMedals& screen, int difficulty, int medal)
    {
        const float w = float(gameScreenWidth());
        for (MedalItem* item : medals(screen))
            if (item->medal == medal && item->pageOffset.x == float(difficulty - 1) * w) return item;
        return nullptr;
    }
    // A child that is no Renderable goes in as null instead of being skipped, so the size counts
    // the children as they are. The order is that of drawing: the front copy comes last.
    static std::vector<Renderable*> copies(MedalItem& medal)
    {
        std::vector<Renderable*> out;
        for (ChildIterator it(&medal); !it.bDone; it.next())
            out.push_back(dynamic_cast<Renderable*>(it.get<ZeqBase>()));
        return out;
    }
    // The frame between pointing and clicking lets the screen see the pointer over the item before
    // the button goes down.
    void press(MenuItem* item)
    {
        pointAt(item->getNavigationPoint(0));
        frame();
        click();
    }
    // Negative, and nearer to zero the closer the view: -1.5 screen widths in the overview, -0.5
    // in a page.
    float cameraZ(ContextCareerMedals& screen) { return screen.medalView->camera->eye.z; }
    // Frames until the screen's clock has moved on by that many seconds.
    void seconds(ContextCareerMedals& screen, double s)
    {
        const double end = screen.time + s;
        // The frame limit ends the wait should the screen's clock stand still, so that the checks
        // after it fail instead of the test hanging.
        for (int i = 0; i < 100000 && screen.time < end; ++i)
            frame();
    }
};

TEST_F(CareerMedalsTest, ANewProfileShowsThirtyNineLockedMedalsFadingToGreyWithoutCounts)
{
    ContextCareerMedals* screen = open();
    const auto all = medals(*screen);
    // Three pages, one for each difficulty, of 13 medals.
    ASSERT_EQ(all.size(), 39u);
    // Long enough for the fade to be over, since the colour below is compared exactly.
    seconds(*screen, 0.6);
    const float w = float(gameScreenWidth());
    for (MedalItem* medal : all) {
        EXPECT_EQ(medal->level, 0);
        const auto c = copies(*medal);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0]->color, 0xff787878u);
        EXPECT_NE(medal->pSkin, nullptr) << "frame " << medal->medal;
        // The page's place squeezed in y.
        const auto& place = ContextCareerMedals::MEDAL_PLACES[medal->medal];
        EXPECT_FLOAT_EQ(medal->position.x, medal->pageOffset.x + place.x);
        // A place at y = 100 in the table is shown at 80.
        EXPECT_FLOAT_EQ(medal->position.y, 0.8f * place.y);
        EXPECT_TRUE(medal->pageOffset.x == -w || medal->pageOffset.x == 0.0f || medal->pageOffset.x == w);
    }
    // Built in the table's order, page by page.
    EXPECT_EQ(all[0]->medal, 12);
    EXPECT_EQ(all[9]->medal, 6);
    // Index 12 is the last of the first page's 13 medals.
    EXPECT_EQ(all[12]->medal, 11);
}

TEST_F(CareerMedalsTest, AnEarnedMedalStacksUpToThreeCopies)
{
    // The copies are the count capped at three: 5 earned still gives 3.
    struct Row {
        int count;
        size_t copies;
    } rows[] = {{1, 1}, {2, 2}, {5, 3}};
    // The counters lie difficulty by difficulty, so medal 3 of difficulty d is at d * MEDAL_COUNT
    // + 3. The three lines give the same medal a different count on each page.
    profile().medals[0 * MEDAL_COUNT + 3].counter = 1;
    profile().medals[1 * MEDAL_COUNT + 3].counter = 2;
    profile().medals[2 * MEDAL_COUNT + 3].counter = 5;
    ContextCareerMedals* screen = open();
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        MedalItem* medal = find(*screen, d, 3);
        ASSERT_NE(medal, nullptr);
        // The level keeps the uncapped count, 5 on the last page, though three copies are shown.
        EXPECT_EQ(medal->level, rows[d].count);
        const auto c = copies(*medal);
        ASSERT_EQ(c.size(), rows[d].copies);
        // The first copy in front (drawn last), each later one smaller, greyer and behind it.
        const uint32_t greys[3] = {0xffffffffu, 0xffb2b2b2u, 0xff666666u};
        for (size_t i = 0; i < c.size(); ++i) {
            // Walks from the last child back, so i = 0 is the front copy. With three copies, i = 2
            // is c[0], at half size.
            Renderable* copy = c[c.size() - 1 - i];
            EXPECT_EQ(copy->color, greys[i]) << i;
            EXPECT_FLOAT_EQ(copy->scale.x, 1.0f - 0.25f * float(i)) << i;
        }
        if (c.size() == 3) {
            // The offsets follow the medal's size: a radius of 40 gives k = 10, with the smallest
            // copy at (-10, -5) and the middle one at (10, -10).
            const float k = 0.25f * medal->radius;
            EXPECT_EQ(c[0]->position, V3(-k, -0.5f * k, 0.0f));
            EXPECT_EQ(c[1]->position, V3(k, -k, 0.0f));
        }
    }
    // The pictures: frame medal + difficulty of the set.
    EXPECT_EQ(find(*screen, 2, 3)->pSkin, find(*screen, 0, 5)->pSkin);
}

TEST_F(CareerMedalsTest, APageShowsEarnedMedalsInColourAndTheOthersDimmed)
{
    profile().medals[1 * MEDAL_COUNT + 12].counter = 5;
    ContextCareerMedals* screen = open();
    press(screen->difficultyTabs[1]);
    // Moves the pointer into a corner, away from the medals, so that none is enlarged by hovering
    // when the picture is taken.
    pointAt(V3(1.0f, 1.0f, 0.0f));
    seconds(*screen, 1.5);
    game->contextManager->renderEntry();
    ZeqGraphics* g = zeq->pZeqGraphics;
    std::unique_ptr<CapturedImage> shot(g->captureBackBuffer());
    ASSERT_NE(shot, nullptr);
    shot->saveImageTGA(utf8ToWide(engine->dataFolder) + u"/medals-page.tga");
    // The mean brightness (red + green + blue) around a medal's place on the screen.
    auto brightness = [&](MedalItem* medal) {
        const V3 at = medal->getNavigationPoint(0);
        const float sx = float(shot->width) / float(g->screenWidth), sy = float(shot->height) / float(g->screenHeight);
        int sum = 0, count = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                // The medal's y counts up from the bottom and the picture's rows count down from
                // the top, hence the flip: in a picture 768 high at scale 1, y = 100 is row 667.
                const int x = int(at.x * sx) + dx, y = shot->height - 1 - int(at.y * sy) + dy;
                // Pixels beyond the picture's edge are left out of the mean, and a patch wholly
                // outside it gives 0 instead of a division by zero.
                if (x < 0 || y < 0 || x >= shot->width || y >= shot->height) continue;
                const uint32_t p = shot->pixels[size_t(y) * size_t(shot->width) + size_t(x)];
                sum += int((p >> 16) & 0xff) + int((p >> 8) & 0xff) + int(p & 0xff);
                ++count;
            }
        return count ? sum / count : 0;
    };
    const int trophy = brightness(find(*screen, 1, 12));
    // Less than half as bright: against a trophy of 300 a medal never earned must stay below 150.
    for (int m : {0, 5, 11})
        EXPECT_LT(brightness(find(*screen, 1, m)) * 2, trophy) << "medal " << m << " never earned";
    EXPECT_GT(trophy, 150) << "the trophy earned five times";
}

TEST_F(CareerMedalsTest, ALockedMedalShowsItsPictureAndAPadlockThatStandOut)
{
    ContextCareerMedals* screen = open();
    press(screen->difficultyTabs[1]);
    pointAt(V3(1.0f, 1.0f, 0.0f));
    seconds(*screen, 1.5);
    ZeqGraphics* g = zeq->pZeqGraphics;
    for (int m : {0, 5, 12}) {
        SCOPED_TRACE(m);
        MedalItem* medal = find(*screen, 1, m);
        ASSERT_NE(medal, nullptr);
        // A box around the medal on the screen, down to where the padlock stands below it.
        const std::unique_ptr<CapturedImage> with = drawnFrame();
        const double sx = double(with->width) / g->screenWidth, sy = double(with->height) / g->screenHeight;
        const V3 at = medal->getNavigationPoint(0);
        const int x = int(at.x * sx), y = with->height - 1 - int(at.y * sy), half = int(48 * sy);
        const auto copiesShown = [&](bool bShown) {
            for (Renderable* copy : copies(*medal))
                copy->bHidden = !bShown;
        };
        // Only the copies are hidden for the second capture, so what differs from the first is the
        // picture without its padlock.
        copiesShown(false);
        const testsupport::TextMeasure picture =
            testsupport::measureText(*with, *drawnFrame(), x - half, y - half, x + half, y + half);
        // The copies must be back before the padlock is measured, or the picture would count as a
        // difference too.
        copiesShown(true);
        EXPECT_GE(picture.ratio, 2.0) << "the picture is a dark blot";
        FontQuad* medium = global->fontMedium;
        // The padlock is drawn with the medium font, so a frame without that font lacks it. The
        // font is shared through the global and is put back before the assertion, which may leave
        // the test early.
        global->fontMedium = nullptr;
        const testsupport::TextMeasure padlock =
            testsupport::measureText(*with, *drawnFrame(), x - half, y - half, x + half, y + 2 * half);
        global->fontMedium = medium;
        ASSERT_GT(padlock.pixels, 0u) << "no padlock";
        EXPECT_GE(padlock.ratio, 4.5);
    }
}

TEST_F(CareerMedalsTest, PointingEnlargesAMedalAndShowsItsTextsOnlyInAPageView)
{
    ContextCareerMedals* screen = open();
    MedalItem* medal = find(*screen, 1, 12);
    ASSERT_NE(medal, nullptr);
    seconds(*screen, 1.2); // the overview camera is in place
    // Asked between frames, so the medal view is made the current context for the call and the
    // former one restored after it.
    auto textsShown = [&] {
        Context* saved = zeq->currentContext;
        zeq->currentContext = screen->medalView;
        const bool b = medal->showsTexts();
        zeq->currentContext = saved;
        return b;
    };
    pointAt(medal->getNavigationPoint(0));
    seconds(*screen, 0.3);
    // Hovering works from the overview as well, up to full size; it is the texts alone that wait
    // for the page view.
    EXPECT_DOUBLE_EQ(medal->hover, 1.0);
    EXPECT_FLOAT_EQ(medal->scale.x, 1.0f);
    EXPECT_FALSE(textsShown()) << "not from the overview";

    press(screen->difficultyTabs[1]);
    seconds(*screen, 1.2);
    EXPECT_FLOAT_EQ(cameraZ(*screen), -0.5f * float(gameScreenWidth()));
    pointAt(V3(10.0f, 10.0f, 0.0f));
    seconds(*screen, 0.3);
    EXPECT_DOUBLE_EQ(medal->hover, 0.0);
    EXPECT_FLOAT_EQ(medal->scale.x, 0.75f);
    pointAt(medal->getNavigationPoint(0));
    // Three frames are enough for the hover to begin but not to reach 1, the state in which the
    // texts must still be hidden.
    frames(3);
    EXPECT_GT(medal->hover, 0.0);
    EXPECT_FALSE(textsShown()) << "not before full hover";
    seconds(*screen, 0.3);
    EXPECT_TRUE(textsShown());
    EXPECT_EQ(medal->title, u"Campaign Trophy");
    EXPECT_EQ(medal->description, u"Awarded for successfully completing a mission");
}

// On a full screen of 1024 x 768 pixels, as players judge it.
class CareerMedalsFullScreen : public CareerMedalsTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
    // The height in pixels of a text's first letter, the text being what differs between the frames.
    int capHeight(const CapturedImage& with, const CapturedImage& without, FontQuad& font, const UString& text,
                  float scale)
    {
        const testsupport::TextMeasure measure = testsupport::measureText(with, without);
        const ZeqGraphics* g = zeq->pZeqGraphics;
        const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
        const float letter = font.measureText(false, nullptr, 0, text.substr(0, 1)).width * scale;
        return testsupport::firstLetterHeight(with, without, measure, int(double(letter) * pixelsPerUnit));
    }
};

// In a page view every medal's name stands under its picture, inside the screen, clear of every
// other medal and name, and reads at a glance: its capitals 11 pixels high or more. So do the name
// and the description that pointing at a medal shows at the bottom of the page.
TEST_F(CareerMedalsFullScreen, EveryMedalIsNamedUnderItsPictureAndItsTextsReadAtAGlance)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    // The least heights below are in pixels and mean what they say only at this resolution, so the
    // test stops if the mode was not set.
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    ContextCareerMedals* screen = open();
    press(screen->difficultyTabs[1]);
    pointAt(V3(1.0f, 1.0f, 0.0f));
    seconds(*screen, 1.5);
    std::vector<MedalItem*> page;
    for (MedalItem* medal : medals(*screen))
        if (medal->pageOffset.x == 0.0f) page.push_back(medal);
    ASSERT_EQ(page.size(), 13u);

    const std::unique_ptr<CapturedImage> all = drawnFrame();
    keepPicture(*all, "medals-page-1024x768.tga");
    struct Box {
        int left, top, right, bottom;
        bool meets(const Box& o) const
        {
            // Edges count as part of the box: one ending at 10 meets one starting at 10, but not
            // one starting at 11.
            return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
        }
    };
    std::vector<Box> names, pictures;
    for (MedalItem* medal : page) {
        SCOPED_TRACE(N(medal->title));
        // Taking the name's lines out for one frame makes the name the only difference. They are
        // moved back before the next capture, since later medals are compared with the same full
        // picture.
        std::unique_ptr<TextParagraph> kept = std::move(medal->nameLines);
        const std::unique_ptr<CapturedImage> unnamed = drawnFrame();
        medal->nameLines = std::move(kept);
        const testsupport::TextMeasure name = testsupport::measureText(*all, *unnamed);
        ASSERT_GT(name.pixels, 0u) << "no name under the medal";
        EXPECT_GE(capHeight(*all, *unnamed, *global->fontSmall, medal->title, MedalItem::TEXT_SCALE), 11);
        // The picture and its padlock: what the copies and the medium font add.
        for (Renderable* copy : copies(*medal))
            copy->bHidden = true;
        FontQuad* medium = global->fontMedium;
        global->fontMedium = nullptr;
        const std::unique_ptr<CapturedImage> bare = drawnFrame();
        global->fontMedium = medium;
        for (Renderable* copy : copies(*medal))
            copy->bHidden = false;
        // A box round the medal's place (pointer coordinates: from the view's bottom-left, y up),
        // down to its padlock.
        const V3 at = medal->getNavigationPoint(0);
        const PixelRect& view = g->viewportRect;
        const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
        // The view need not begin at the window's corner, so the place is counted from the view's
        // left and bottom edges. With the bottom at 768 and one pixel per unit, y = 200 is row
        // 568.
        const int x = view.left + int(at.x * pixelsPerUnit), y = view.bottom - int(at.y * pixelsPerUnit);
        const int half = int(40.0 * pixelsPerUnit);
        const testsupport::TextMeasure picture =
            testsupport::measureText(*all, *bare, x - half, y - half, x + half, y + half);
        ASSERT_GT(picture.pixels, 0u);
        // Rows grow downwards, so a larger top is lower on the screen.
        EXPECT_GT(name.top, picture.bottom) << "the name stands under the picture";
        EXPECT_LT(std::abs((name.left + name.right) / 2 - (picture.left + picture.right) / 2), 4) << "centred under it";
        EXPECT_GE(name.left, 0);
        EXPECT_LT(name.right, g->backBufferWidth);
        names.push_back({name.left, name.top, name.right, name.bottom});
        pictures.push_back({picture.left, picture.top, picture.right, picture.bottom});
    }
    for (size_t i = 0; i < page.size(); ++i)
        for (size_t j = 0; j < page.size(); ++j) {
            // Both orders of a pair are visited because a name is held against the other's
            // picture, which is not the same check the other way round.
            if (i == j) continue;
            SCOPED_TRACE(N(page[i]->title) + " and " + N(page[j]->title));
            EXPECT_FALSE(names[i].meets(names[j])) << "two names meet";
            EXPECT_FALSE(names[i].meets(pictures[j])) << "a name lies on another medal";
        }

    // Pointed at: the name and what it is awarded for at the bottom of the page.
    MedalItem* trophy = find(*screen, 1, 12);
    pointAt(trophy->getNavigationPoint(0));
    seconds(*screen, 0.5);
    // The texts appear at full hover, so without this the two captures would show no difference to
    // measure.
    ASSERT_TRUE(trophy->hover == 1.0);
    const std::unique_ptr<CapturedImage> shown = drawnFrame();
    const UString description = trophy->description;
    // Emptied for one frame so that the description alone differs, the trophy's name staying in
    // both captures.
    trophy->description.clear();
    const std::unique_ptr<CapturedImage> undescribed = drawnFrame();
    trophy->description = description;
    EXPECT_GE(capHeight(*shown, *undescribed, *global->fontSmall, description, MedalItem::TEXT_SCALE), 11);
}

TEST_F(CareerMedalsTest, BackGlidesOutToTheOverviewBeforeItCanCloseTheScreen)
{
    ContextCareerMedals* screen = open();
    EXPECT_EQ(screen->state, ContextCareerMedals::OVERVIEW);
    press(screen->difficultyTabs[2]);
    EXPECT_EQ(screen->state, ContextCareerMedals::PAGE_VIEW);
    // The state changes with the press, but the tabs are looked at after a further frame.
    frame();
    for (MenuButton* tab : screen->difficultyTabs)
        EXPECT_TRUE(tab->bHidden);
    seconds(*screen, 1.2);
    // The third tab's page lies one screen width to the right.
    EXPECT_FLOAT_EQ(screen->medalView->camera->eye.x, float(gameScreenWidth()));

    press(screen->backButton);
    EXPECT_EQ(screen->state, ContextCareerMedals::PAGE_VIEW) << "the tabs return a second later";
    press(screen->backButton);
    EXPECT_EQ(top(), screen) << "a second BACK within the second does nothing";
    seconds(*screen, 1.0);
    EXPECT_EQ(screen->state, ContextCareerMedals::OVERVIEW);
    frame();
    EXPECT_FALSE(screen->difficultyTabs[0]->bHidden);
    // The state is back to the overview before the camera has finished gliding, so its place is
    // read after a further half second.
    seconds(*screen, 0.5);
    EXPECT_FLOAT_EQ(cameraZ(*screen), -1.5f * float(gameScreenWidth()));
    press(screen->backButton);
    // The screen may be gone by now, so its pointer is compared and not followed.
    EXPECT_NE(top(), screen);
}

TEST_F(CareerMedalsTest, ATitleWiderThanItsShareOfTheScreenIsScaledDown)
{
    TextLabel title(V3(), UString(60, u'W'), game->fontMedium, 0xffffffffu);
    // Cut to a whole number: a screen 1024 wide gives 358, not 358.4.
    const float limit = float(int(0.35f * float(gameScreenWidth())));
    const float width = game->fontMedium->measureText(false, nullptr, 0, title.text).width;
    ASSERT_GT(width, limit);
    fitLabelToWidth(title, limit);
    // Both axes shrink by the same factor, so the letters keep their shape: a width of 716 with a
    // limit of 358 gives 0.5.
    EXPECT_FLOAT_EQ(title.scale.x, limit / width);
    EXPECT_FLOAT_EQ(title.scale.y, limit / width);
    TextLabel shortTitle(V3(), u"W", game->fontMedium, 0xffffffffu);
    // A title that already fits is left at its size, not stretched to the limit.
    fitLabelToWidth(shortTitle, limit);
    EXPECT_EQ(shortTitle.scale, V3(1.0f, 1.0f, 1.0f));
    ContextCareerMedals* screen = open();
    EXPECT_EQ(screen->title->text, u"Career Medals");
}

} // namespace career_medals_test
