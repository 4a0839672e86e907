// Pointer records fed by the window hooks (mouse and touch) and by the synthesised click: their
// frames, flags, drags, velocity and lifetime, and the service's look-ups over them.
#include "support/InputTestEngine.h"

#include "engine/runtime/WMhooks.h"

namespace
{

// Starts the input service for each test and feeds it through the window hooks or directly through
// addTouchPoint and moveTo. An event is stamped with the number of the coming frame, and the flags
// of its record turn when frame() runs. A released record shows bUp for one frame and is gone
// after the next, so pointers to records must not be kept beyond that.
class TouchPointTest : public inputtest::InputEngine
{
protected:
    void SetUp() override
    {
        InputEngine::SetUp();
        start();
    }

    // Pixel 30 is sent as 3099 hundredths, which must still read as 30; rounding to the nearest
    // pixel would give 31 and fail the position checks.
    platform::TouchInput contact(int id, int x, int y, uint32_t flags)
    {
        platform::TouchInput t;
        t.id = id;
        t.x = x * 100 + 99; // hundredths of a pixel, cut to whole pixels
        t.y = y * 100 + 99;
        t.flags = flags;
        return t;
    }

    // Looks the record up afresh at each call, and gives null once the list is empty.
    TouchPoint* first() { return input->getTouchPoint(0); }
};

// Both events carry frame 1, but the release is shown a frame later, so code that polls once a
// frame sees the press and the release separately. The third frame removes the record.
TEST_F(TouchPointTest, PressAndReleaseInOneFrameIsATap)
{
    WMhooks::mouseDown(10, 20, 0);
    WMhooks::mouseUp(10, 20, 0);
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(first()->touchId, -1);
    EXPECT_EQ(first()->downFrame, 1);
    EXPECT_EQ(first()->upFrame, 1);

    frame();
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(first()->state, TOUCH_WENT_DOWN);
    EXPECT_TRUE(first()->bDown);
    EXPECT_TRUE(first()->bPressed);
    EXPECT_FALSE(first()->bUp);
    // Screen y runs upwards on a height of 480, so window y 20 becomes 460.
    EXPECT_EQ(first()->screenPosition, V3(10.0f, 460.0f, 0.0f));
    EXPECT_EQ(first()->downScreenPosition, first()->screenPosition);

    frame();
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(first()->state, TOUCH_RELEASED);
    EXPECT_TRUE(first()->bUp);
    EXPECT_TRUE(first()->bTapped);
    EXPECT_FALSE(first()->bDown);
    EXPECT_FALSE(first()->bPressed); // never held

    frame();
    EXPECT_EQ(first(), nullptr);
    EXPECT_EQ(input->pointerList.countChildren(), 0);
}

TEST_F(TouchPointTest, HeldContactGoesDownThenHoldsThenLetsGo)
{
    WMhooks::mouseDown(100, 100, 0);
    frame();
    EXPECT_TRUE(input->isPointerDown(0));
    frame();
    EXPECT_FALSE(input->isPointerDown(0));
    EXPECT_TRUE(input->isPointerPressed(0));
    EXPECT_EQ(first()->state, TOUCH_HELD);
    frame();
    EXPECT_TRUE(input->isPointerPressed(0));
    // The release brings its own position, which the record takes over without a move event before
    // it.
    WMhooks::mouseUp(104, 100, 0);
    frame();
    EXPECT_TRUE(input->isPointerUp(0));
    EXPECT_TRUE(first()->bTapped); // 4 pixels is no drag
    EXPECT_EQ(first()->screenPosition, V3(104.0f, 380.0f, 0.0f));
    frame();
    EXPECT_EQ(first(), nullptr);
}

// The press, the move and the judgement of the move fall in three successive frames, so bMovedFar
// needs one frame more than motion does. With the four pixels of the test above, this places the
// tap limit somewhere from 4 up to 25 pixels.
TEST_F(TouchPointTest, DragOf25PixelsIsNoTap)
{
    WMhooks::mouseDown(100, 100, 0);
    frame();
    WMhooks::mouseMove(125, 100);
    frame();
    EXPECT_EQ(first()->motion, V3(25.0f, 0.0f, 0.0f));
    EXPECT_FALSE(first()->bMovedFar); // the hold is judged from the tick after going down
    frame();
    EXPECT_TRUE(first()->bMovedFar);
    // The far move is remembered: coming back to the starting point does not make the release a
    // tap again.
    WMhooks::mouseUp(100, 100, 0); // even back where it began
    frame();
    EXPECT_TRUE(first()->bUp);
    EXPECT_FALSE(first()->bTapped);
}

TEST_F(TouchPointTest, VelocityHoldsTenFramesAfterTheLastMove)
{
    TouchPoint* p = input->addTouchPoint(V3(100, 100, 0), 7, 1, 1.0);
    frame();
    frame();
    p->moveTo(V3(150, 100, 0), engine->frameCount + 1, 1.1);
    frame();
    // 50 units in the 0.1 seconds between the two samples make 500 units a second.
    EXPECT_NEAR(p->velocity.x, 500.0f, 0.01f);
    EXPECT_EQ(p->velocity.y, 0.0f);
    const int moved = p->moveFrame;
    for (int f = 1; f <= 10; ++f) {
        frame();
        EXPECT_NEAR(p->velocity.x, 500.0f, 0.01f) << "frame " << f << " after the move";
    }
    // The speed lasts through frame moved + 10 and is cleared in the eleventh frame after the
    // move.
    frame();
    EXPECT_EQ(engine->frameCount, moved + 11);
    EXPECT_EQ(p->velocity, V3());

    // Samples without time between them, and slow ones, give no new speed.
    p->moveTo(V3(200, 100, 0), engine->frameCount + 1, 2.0);
    frame();
    // Measured from the last move, not from the last frame: 200 - 150 units over 2.0 - 1.1
    // seconds, about 55.6 units a second.
    EXPECT_NEAR(p->velocity.x, 0.5f / 0.9f * 100.0f, 0.01f);
    V3 before = p->velocity;
    // This sample has the same time as the one before, so there is no interval to divide by and
    // the old speed stays.
    p->moveTo(V3(260, 100, 0), engine->frameCount + 1, 2.0);
    frame();
    EXPECT_EQ(p->velocity, before);
    // The sample without a time step still moved the starting point to 260: one unit in half a
    // second is the 2 units a second judged as rest, whereas counting from 200 would give 122.
    p->moveTo(V3(261, 100, 0), engine->frameCount + 1, 2.5);
    frame();
    EXPECT_EQ(p->velocity, V3()); // 2 units a second is standing still
}

TEST_F(TouchPointTest, LookupsPastTheLastRecordFindNothing)
{
    EXPECT_EQ(input->getTouchPoint(0), nullptr);
    EXPECT_FALSE(input->isPointerDown(0));
    EXPECT_FALSE(input->isAnyPointerDown());
    EXPECT_EQ(input->getPointerTarget(0), nullptr);
    TouchPoint* a = input->addTouchPoint(V3(), 11, 1, 0.0);
    TouchPoint* b = input->addTouchPoint(V3(), 12, 1, 0.0);
    // A negative index is taken as the first record, while an index past the end finds none.
    EXPECT_EQ(input->getTouchPoint(-3), a);
    EXPECT_EQ(input->getTouchPoint(1), b);
    EXPECT_EQ(input->getTouchPoint(2), nullptr);
    EXPECT_FALSE(input->isPointerDown(2));
    EXPECT_FALSE(input->isPointerUp(2));
    EXPECT_FALSE(input->isPointerPressed(2));
    EXPECT_EQ(input->findTouchPoint(12), b);
    EXPECT_EQ(input->findTouchPoint(13), nullptr);
    frame();
    EXPECT_TRUE(input->isAnyPointerDown());
    b->usage = 3;
    a->claimant = b;
    EXPECT_EQ(input->countPointersWithUsage3(), 1);
    // Only a was given a claimant, and it is found even though 5 lies past the two records.
    EXPECT_EQ(input->getPointerTarget(5), b);
    // Marking a record dead hides it from the look-up by id and from the count at once, without
    // waiting for a frame.
    b->bDead = true;
    EXPECT_EQ(input->findTouchPoint(12), nullptr);
    EXPECT_EQ(input->countPointersWithUsage3(), 0);
    EXPECT_NE(a->pointerId, b->pointerId);
    EXPECT_EQ(b->pointerId, a->pointerId + 1);
}

TEST_F(TouchPointTest, TouchContactsEachHaveARecord)
{
    WMhooks::touchDown(contact(5, 30, 40, platform::TouchInput::TOUCH_DOWN));
    WMhooks::touchDown(contact(6, 300, 400, platform::TouchInput::TOUCH_DOWN));
    EXPECT_EQ(input->inputMode, INPUT_MODE_TOUCH);
    ASSERT_EQ(input->pointerList.countChildren(), 2);
    // The raw position keeps the window's y, downwards from the top; pointerPosition below has it
    // turned, 480 - 40 = 440.
    EXPECT_EQ(first()->rawPosition, V3(30.0f, 40.0f, 0.0f));
    frame();
    EXPECT_EQ(input->pointerPosition, V3(30.0f, 440.0f, 0.0f)); // the first record leads

    WMhooks::touchMove(contact(6, 310, 400, platform::TouchInput::TOUCH_MOVE));
    WMhooks::touchMove(contact(9, 0, 0, platform::TouchInput::TOUCH_MOVE)); // unknown: ignored
    WMhooks::touchUp(contact(5, 31, 40, platform::TouchInput::TOUCH_UP));
    frame();
    EXPECT_TRUE(input->isPointerUp(0));
    EXPECT_EQ(input->getTouchPoint(1)->rawPosition, V3(310.0f, 400.0f, 0.0f));
    frame();
    EXPECT_EQ(input->pointerList.countChildren(), 1);
    // With contact 5 gone, the record of contact 6 moves up to index 0. An index therefore does
    // not identify a contact over several frames; its id does.
    EXPECT_EQ(input->findTouchPoint(6), first());
}

TEST_F(TouchPointTest, SecondDownForAContactReleasesTheOldRecord)
{
    WMhooks::touchDown(contact(5, 30, 40, platform::TouchInput::TOUCH_DOWN));
    frame();
    TouchPoint* old = first();
    WMhooks::touchDown(contact(5, 50, 60, platform::TouchInput::TOUCH_DOWN));
    // The old record gives up the id, so that later events for contact 5 reach the new record, and
    // it is released in the same frame in which the new one goes down.
    EXPECT_EQ(old->touchId, -1);
    EXPECT_EQ(old->upFrame, engine->frameCount + 1);
    ASSERT_EQ(input->pointerList.countChildren(), 2);
    EXPECT_EQ(input->findTouchPoint(5), input->getTouchPoint(1));
    frame();
    // The old pointer may still be read here, because a released record lives through the frame
    // that shows its bUp.
    EXPECT_TRUE(old->bUp);
    EXPECT_TRUE(input->isPointerDown(1));
}

TEST_F(TouchPointTest, OnlyTheLeftButtonMakesAMouseRecordButAnyButtonEndsIt)
{
    WMhooks::mouseDown(10, 10, 1);
    EXPECT_EQ(first(), nullptr);
    WMhooks::mouseDown(10, 10, 0);
    frame();
    WMhooks::mouseDown(20, 20, 0); // a new left press replaces the record
    // Unlike a repeated touch contact, which leaves two records for a frame, a repeated left press
    // leaves one.
    EXPECT_EQ(input->pointerList.countChildren(), 1);
    EXPECT_EQ(first()->downPosition, V3(20.0f, 20.0f, 0.0f));
    frame();
    WMhooks::mouseUp(22, 20, 1);
    frame();
    EXPECT_TRUE(input->isPointerUp(0));

    // In touch mode the mouse's buttons leave the records alone.
    input->setInputMode(INPUT_MODE_TOUCH);
    TouchPoint* t = input->addTouchPoint(V3(1, 1, 0), 3, engine->frameCount + 1, 0.0);
    WMhooks::mouseUp(5, 5, 0);
    // An upFrame of -1 means that no release has been recorded.
    EXPECT_EQ(t->upFrame, -1);
}

TEST_F(TouchPointTest, SynthesisedClickTapsAtThePointer)
{
    // The centre is 400, 240, and as 480 - 240 is 240 again, the raw and the screen position
    // agree.
    input->centerPointer();
    input->synthesizeClick();
    TouchPoint* p = first();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rawPosition, V3(400.0f, 240.0f, 0.0f));
    EXPECT_EQ(p->touchId, -1);
    frame();
    EXPECT_TRUE(p->bDown);
    frame();
    EXPECT_TRUE(p->bUp);
    EXPECT_TRUE(p->bTapped);
    EXPECT_EQ(p->screenPosition, V3(400.0f, 240.0f, 0.0f));
}

// Each hook is called while there is no service and must drop its event. Between stop() and
// start() the test looks at engine alone and reads input again only after the new start.
TEST_F(TouchPointTest, HooksWaitForTheInputService)
{
    stop();
    WMhooks::mouseDown(1, 1, 0);
    WMhooks::mouseMove(1, 1);
    WMhooks::mouseUp(1, 1, 0);
    WMhooks::mouseWheel(120);
    WMhooks::keyChar('a');
    WMhooks::touchDown(contact(1, 1, 1, platform::TouchInput::TOUCH_DOWN));
    WMhooks::touchMove(contact(1, 1, 1, platform::TouchInput::TOUCH_MOVE));
    WMhooks::touchUp(contact(1, 1, 1, platform::TouchInput::TOUCH_UP));
    // Nothing was kept for later and no service was made up on the way.
    EXPECT_EQ(engine->pZeqInput, nullptr);
    EXPECT_EQ(engine->pPointerDispatcher, nullptr);

    start();
    EXPECT_EQ(first(), nullptr);
    EXPECT_EQ(input->pointerList.countChildren(), 0);
    EXPECT_EQ(input->mouseWheel, 0);
    EXPECT_EQ(input->lastChar, 0);
    EXPECT_EQ(input->mouseButtonEvent[0], 0);
    // Once the service is there the same hooks act.
    WMhooks::mouseDown(1, 1, 0);
    WMhooks::mouseWheel(120);
    WMhooks::keyChar('a');
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(input->mouseWheel, 120);
    EXPECT_EQ(input->lastChar, 'a');
    // The value 1 stands after a press of button 0; the same press sent before the start left it
    // at 0.
    EXPECT_EQ(input->mouseButtonEvent[0], 1);
}

} // namespace
