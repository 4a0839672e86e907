// The notice about files that were not used, on the real engine and game: a page for each file,
// every line on the screen and clear of the title, the page count and the button, nothing of a
// notice left out, paths broken after a slash, and the button (or Enter) that turns the pages.
#include "game/frontend/startup/ContextFileNotice.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/MenuItem.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace file_notice_test
{

// An axis-aligned rectangle with y pointing up. The label, the button and the screen are all
// turned into this form in the same centred coordinates, so that inside and overlaps can compare
// them directly. Equal edges still count as inside.
struct Box {
    float left, right, bottom, top;
    bool inside(const Box& outer) const
    {
        return left >= outer.left && right <= outer.right && bottom >= outer.bottom && top <= outer.top;
    }
    // The comparisons are strict, so two boxes that merely share an edge do not overlap: a line
    // whose bottom is at 40 passes beside a button whose top is at 40.
    bool overlaps(const Box& other) const
    {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

// Lets a failed expectation print the coordinates it compared.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "[" << b.left << ", " << b.right << "] x [" << b.bottom << ", " << b.top << "]";
}

// Where a centred label draws its text, its shadow included.
Box boxOf(TextLabel& label)
{
    const float w = label.pFont->measureText(false, nullptr, 0, label.text).width;
    const float h = float(label.pFont->fontHeight);
    // The position is the middle of the text, so half the measured size goes to each side. The
    // shadow's y offset is added to the bottom edge alone, which lowers it when the offset is
    // negative.
    return {label.position.x - w / 2.0f, label.position.x + w / 2.0f,
            label.position.y - h / 2.0f + TextLabel::SHADOW_OFFSET.y, label.position.y + h / 2.0f};
}

Box boxOf(MenuItem& item)
{
    const float w = item.frameWidth(), h = item.frameHeight();
    return {item.position.x - w / 2.0f, item.position.x + w / 2.0f, item.position.y - h / 2.0f,
            item.position.y + h / 2.0f};
}

// Collects the labels in child order, which the tests rely on as reading order when they join the
// texts. It is called again after every page turn, so that no label of an earlier page is used.
std::vector<TextLabel*> shownLines(ContextFileNotice& notice)
{
    std::vector<TextLabel*> out;
    for (ChildIterator it(notice.lines); !it.bDone; it.next())
        out.push_back(it.get<TextLabel>());
    return out;
}

// A wrapped line loses the space at its break, so joined lines never equal the notice as written.
// Both sides of a comparison go through this first.
UString withoutSpaces(UString text)
{
    text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
    return text;
}

// A data folder deep in the tree, as a player's may be, and the three notices a start-up over it
// can give.
const UString FOLDER = u"/home/" + UString(24, u'p') + u"/.local/share/" + UString(24, u'q') + u"/" +
                       UString(24, u'r') + u"/Velmoran/KZ5/0.01BETA/";
const UString STAMP = u"20261215T021500Z";

// FOLDER is 116 characters without a single space, so each notice holds a word that can only be
// wrapped by breaking it within the path.
std::vector<UString> threeLongNotices()
{
    return {
        u"The settings in '" + FOLDER + u"KZ5.cfg' cannot be used (a zero byte at offset 1). The file is kept as " +
            u"'KZ5.cfg.damaged-" + STAMP + u"'; the defaults are in use.",
        u"The high scores in '" + FOLDER +
            u"KZ5.hst' cannot be used (the digest does not match (damaged, edited, renamed or from another " +
            u"version)). The file is kept as 'KZ5.hst.damaged-" + STAMP + u"'; the defaults are in use.",
        u"The profiles in '" + FOLDER +
            u"KZ5.pro' cannot be used (the digest does not match (damaged, edited, renamed or from another " +
            u"version)). The file is kept as 'KZ5.pro.damaged-" + STAMP + u"'; the defaults are in use.",
    };
}

class ContextFileNoticeTest : public testsupport::GameFixture
{
protected:
    ContextFileNotice* open(std::vector<UString> notices)
    {
        // The notice takes its own copy of the texts, so a caller's vector stays intact for later
        // comparison. The raw pointer goes to the context manager, and no test deletes it.
        auto* notice = new ContextFileNotice(std::move(notices));
        game->contextManager->addChildContext(notice);
        frames(2);
        EXPECT_EQ(top(), notice);
        return notice;
    }
    // The origin is the middle of the screen, as for the positions of labels and buttons.
    Box screen() const
    {
        const float w = float(zeq->pZeqGraphics->screenWidth), h = float(zeq->pZeqGraphics->screenHeight);
        return {-w / 2.0f, w / 2.0f, -h / 2.0f, h / 2.0f};
    }
    // Enter, wherever the pointer rests, and the frames its click takes.
    void pressEnter()
    {
        tap(SDL_SCANCODE_RETURN);
        frames(3);
    }
};

TEST_F(ContextFileNoticeTest, ThreeLongNoticesShowInFullAPageEachOnTheScreenClearOfTitleAndButton)
{
    const std::vector<UString> notices = threeLongNotices();
    ContextFileNotice* notice = open(notices);
    ASSERT_EQ(notice->pageCount(), 3);
    const Box title = boxOf(*notice->title);
    ASSERT_TRUE(title.inside(screen())) << title;
    // Each pass checks one page and ends by pressing the button, so the third press is the one
    // that closes the notice. The index counts from 0 and the label from 1: page 0 reads "1 of 3".
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // Stops the test before a notice that closed too early is read through its pointer.
        ASSERT_EQ(top(), notice);
        EXPECT_EQ(notice->page, page);
        EXPECT_EQ(N(notice->pageLabel->text), std::to_string(page + 1) + " of 3");
        EXPECT_EQ(notice->okButton->caption, page < 2 ? UString(u"NEXT") : UString(u"OK"));
        const Box count = boxOf(*notice->pageLabel);
        const Box button = boxOf(*notice->okButton);
        EXPECT_TRUE(count.inside(screen())) << count;
        EXPECT_FALSE(count.overlaps(title)) << count << title;
        EXPECT_TRUE(button.inside(screen())) << button;

        const std::vector<TextLabel*> lines = shownLines(*notice);
        ASSERT_GE(lines.size(), 3u);
        UString shown;
        for (TextLabel* line : lines) {
            const Box box = boxOf(*line);
            EXPECT_TRUE(box.inside(screen())) << N(line->text) << " " << box;
            EXPECT_FALSE(box.overlaps(title)) << N(line->text) << " " << box;
            EXPECT_FALSE(box.overlaps(count)) << N(line->text) << " " << box;
            EXPECT_FALSE(box.overlaps(button)) << N(line->text) << " " << box;
            shown += line->text;
            // The folder's path is broken after one of its slashes.
            const size_t inPath = notices[size_t(page)].find(line->text);
            // A line without a space is taken for a piece of the path and must end in a slash. The
            // last line is exempt, since it ends where the notice ends.
            if (line != lines.back() && line->text.find(u' ') == UString::npos) {
                EXPECT_EQ(line->text.back(), u'/') << N(line->text);
            }
            // Each line must appear word for word in this page's own notice, which also catches a
            // break that alters the text.
            EXPECT_NE(inPath, UString::npos) << N(line->text);
        }
        // Nothing of the file's notice is left out, and nothing of another's is there.
        EXPECT_EQ(withoutSpaces(shown), withoutSpaces(notices[size_t(page)]));
        pressEnter();
    }
    frame();
    // From here the pointer is only compared, not followed, as the notice has closed.
    EXPECT_NE(top(), notice);
}

TEST_F(ContextFileNoticeTest, ANoticeLongerThanAPageGoesOnOverTheNextAndOneFileNeedsNoPageCount)
{
    // A path as long as a folder's path may be.
    const UString deep = u"The profiles in '/" + UString(3000, u'r') + u"/KZ5.pro' cannot be used.";
    ContextFileNotice* notice = open({deep});
    // The number of pages depends on the font and the screen, so it is asked for rather than
    // fixed. It is read before the first press, while the notice is surely open.
    const int pages = notice->pageCount();
    ASSERT_GT(pages, 1);
    UString shown;
    for (int page = 0; page < pages; ++page) {
        ASSERT_EQ(top(), notice);
        const std::vector<TextLabel*> lines = shownLines(*notice);
        // The last page may hold fewer lines.
        EXPECT_LE(int(lines.size()), notice->linesPerPage);
        for (TextLabel* line : lines) {
            EXPECT_TRUE(boxOf(*line).inside(screen())) << boxOf(*line);
            EXPECT_FALSE(boxOf(*line).overlaps(boxOf(*notice->okButton)));
            shown += line->text;
        }
        pressEnter();
    }
    frame();
    EXPECT_NE(top(), notice);
    // The text was gathered over all pages, so a piece lost or repeated at a page turn shows up
    // here.
    EXPECT_EQ(withoutSpaces(shown), withoutSpaces(deep));

    ContextFileNotice* single = open({u"The settings in '/tmp/KZ5.cfg' cannot be used."});
    EXPECT_EQ(single->pageCount(), 1);
    EXPECT_TRUE(single->pageLabel->text.empty());
    EXPECT_EQ(single->okButton->caption, UString(u"OK"));
    pressEnter();
    frame();
    EXPECT_NE(top(), single);
}

TEST_F(ContextFileNoticeTest, WrappingBreaksAtSpacesAndAWordTooLongAfterItsLastSlashThatFits)
{
    FontQuad& font = *game->fontMedium;
    // Measures as boxOf does. Giving the room as a sample text keeps the cases independent of the
    // font's letter widths.
    auto width = [&](const UString& text) { return font.measureText(false, nullptr, 0, text).width; };
    struct Case {
        const char16_t* text;
        // The line is as wide as this text.
        const char16_t* room;
        std::vector<UString> lines;
    };
    // With room for "/aaaa/aaaa/aa", the last slash that fits is the eleventh character, so the
    // first line is "/aaaa/aaaa/" and "aaaa/aaaa" follows. A leading slash is no break:
    // "/aaaaaaaa" gives "/aaaa", not "/" alone. A long word without a slash starts on a fresh
    // line, and is then cut wherever the room ends.
    const Case cases[] = {
        {u"aaa bbb ccc", u"aaa bbb", {u"aaa bbb", u"ccc"}},
        {u"aaa   bbb", u"aaa bbb", {u"aaa bbb"}},
        {u"/aaaa/aaaa/aaaa/aaaa", u"/aaaa/aaaa/aa", {u"/aaaa/aaaa/", u"aaaa/aaaa"}},
        {u"in '/aaaa/aaaa/aaaa/aaaa'", u"in '/aaaa/aaaa/a", {u"in '/aaaa/aaaa/", u"aaaa/aaaa'"}},
        {u"in aaaaaaaaaaaa", u"aaaaa", {u"in", u"aaaaa", u"aaaaa", u"aa"}},
        {u"aaaaaaaaaaaa", u"aaaaa", {u"aaaaa", u"aaaaa", u"aa"}},
        {u"/aaaaaaaa", u"/aaaa", {u"/aaaa", u"aaaa"}},
        {u"aaa", u"", {u"a", u"a", u"a"}},
        {u"", u"aaa", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(N(c.text));
        // A text exactly as wide as the room must still fit: "aaa bbb" stays whole in the first
        // case.
        EXPECT_EQ(ContextFileNotice::wrap(font, c.text, width(c.room)), c.lines);
    }
}

} // namespace file_notice_test
