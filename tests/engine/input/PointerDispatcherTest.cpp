// The pointer dispatcher on a small tree of rectangles: hover with and without Tab, focus moves
// on presses, clicks within and beyond the click distance, drags, pointer moves from the wheel,
// key and character events, disabled objects, a focus that dies, and the network role it clears.
#include "support/InputTestEngine.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/runtime/WMhooks.h"
#include "support/TestRoles.h"

#include <algorithm>

namespace
{

// A rectangle of the virtual screen that records the events it receives.
struct Box : ZeqBase {
    Box(float l, float b, float r, float t) : left(l), bottom(b), right(r), top(t) {}
    bool isMouseInside() override
    {
        const V3& p = zeq->pZeqInput->pointerPosition;
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
    bool onEvent(ObjectEvent* event) override
    {
        types.push_back(event->type);
        extras.push_back(event->extra);
        senders.push_back(event->sender);
        EXPECT_EQ(event->receiver, this);
        EXPECT_EQ(event->dispatcher, zeq->pPointerDispatcher);
        EXPECT_EQ(event->reference, nullptr);
        return true;
    }
    size_t count(int32_t type) const { return static_cast<size_t>(std::count(types.begin(), types.end(), type)); }
    float left, bottom, right, top;
    std::vector<int32_t> types;
    std::vector<intptr_t> extras;
    std::vector<ZeqBase*> senders;
};

class PointerDispatcherTest : public inputtest::InputEngine
{
protected:
    void SetUp() override
    {
        InputEngine::SetUp();
        start();
        root = new ZeqBase();
        button = new Box(100, 100, 200, 200);
        other = new Box(300, 100, 400, 200);
        root->addChild(button);
        root->addChild(other);
    }

    void TearDown() override
    {
        delete root;
        InputEngine::TearDown();
    }

    // A touch contact on the virtual screen (the window is the screen, y turned).
    TouchPoint* press(float x, float y)
    {
        input->setInputMode(INPUT_MODE_TOUCH);
        return input->addTouchPoint(V3(x, 480.0f - y, 0.0f), 1, engine->frameCount + 1, 0.0);
    }

    void release(TouchPoint* p, float x, float y) { p->release(V3(x, 480.0f - y, 0.0f), engine->frameCount + 1, 0.0); }

    void step() { frame(root); }

    ZeqBase* root = nullptr;
    Box* button = nullptr;
    Box* other = nullptr;
};

TEST_F(PointerDispatcherTest, ClickNeedsTheReleaseWithinTwoUnitsOfThePress)
{
    struct Row {
        float dx;
        bool bClick;
    } rows[] = {{0.0f, true}, {1.5f, true}, {1.99f, true}, {2.0f, false}, {2.5f, false}, {-30.0f, false}};
    for (const Row& r : rows) {
        dispatcher->setFocus(nullptr);
        button->types.clear();
        TouchPoint* p = press(150, 150);
        step();
        EXPECT_EQ(dispatcher->getFocus(), button);
        EXPECT_EQ(dispatcher->pressPosition, V3(150.0f, 150.0f, 0.0f));
        ASSERT_FALSE(button->types.empty());
        EXPECT_EQ(button->types.front(), EVENT_FOCUS_GAINED);
        EXPECT_EQ(button->count(EVENT_CLICK), 0u);
        release(p, 150 + r.dx, 150);
        step();
        step();
        EXPECT_EQ(button->count(EVENT_CLICK), r.bClick ? 1u : 0u) << "released " << r.dx << " units away";
        EXPECT_EQ(input->getTouchPoint(0), nullptr);
    }
    for (ZeqBase* sender : button->senders)
        EXPECT_EQ(sender, dispatcher);
}

TEST_F(PointerDispatcherTest, PressElsewhereMovesTheFocus)
{
    TouchPoint* p = press(150, 150);
    step();
    release(p, 150, 150);
    step();
    step();
    p = press(350, 150);
    step();
    EXPECT_EQ(dispatcher->getFocus(), other);
    ASSERT_GE(button->types.size(), 1u);
    EXPECT_EQ(button->types.back(), EVENT_FOCUS_LOST);
    EXPECT_EQ(button->extras.back(), reinterpret_cast<intptr_t>(other));
    EXPECT_EQ(other->types.front(), EVENT_FOCUS_GAINED);
    release(p, 350, 150);
    step();
    step();

    // Pressing on empty space leaves nothing focused.
    press(10, 10);
    step();
    EXPECT_EQ(dispatcher->getFocus(), nullptr);
    EXPECT_EQ(other->types.back(), EVENT_FOCUS_LOST);
    EXPECT_EQ(other->extras.back(), 0);
}

TEST_F(PointerDispatcherTest, TabPicksTheObjectBeneath)
{
    Box* top = new Box(120, 120, 180, 180);
    root->addChild(top);
    input->setInputMode(INPUT_MODE_MOUSE);
    input->onMouseMove(150, 480 - 150);
    step();
    EXPECT_EQ(dispatcher->getHover(), top);
    key(SDL_SCANCODE_TAB, true);
    step();
    EXPECT_EQ(dispatcher->getHover(), button);
    key(SDL_SCANCODE_TAB, false);
    input->onMouseMove(10, 10);
    step();
    EXPECT_EQ(dispatcher->getHover(), nullptr);
}

TEST_F(PointerDispatcherTest, DisabledObjectsNeitherTakeNorKeepTheFocus)
{
    // The tree handed to the dispatcher hangs below a container that takes no input: its
    // objects can be under the pointer, but a press does not focus them.
    ZeqBase container;
    container.bInputDisabled = true;
    ZeqBase* inner = new ZeqBase();
    container.addChild(inner);
    Box* deep = new Box(0, 0, 50, 50);
    inner->addChild(deep);

    dispatcher->setFocus(other);
    press(25, 25);
    frame(inner);
    EXPECT_EQ(dispatcher->getHover(), deep);
    EXPECT_EQ(dispatcher->getFocus(), other);
    EXPECT_TRUE(deep->types.empty());

    // A focus that becomes disabled loses the focus at the next update.
    other->bDisabled = true;
    step();
    EXPECT_EQ(dispatcher->getFocus(), nullptr);
    EXPECT_EQ(other->types.back(), EVENT_FOCUS_LOST);

    dispatcher->setFocus(button);
    button->bInputDisabled = true;
    step();
    EXPECT_EQ(dispatcher->getFocus(), nullptr);
}

TEST_F(PointerDispatcherTest, DragsMovesWheelAndKeysGoToTheFocus)
{
    TouchPoint* p = press(150, 150);
    step();
    step();
    button->types.clear();
    p->moveTo(V3(160, 480 - 150, 0), engine->frameCount + 1, 0.0);
    step();
    EXPECT_EQ(button->types, (std::vector<int32_t>{EVENT_POINTER_MOVED, EVENT_DRAG}));
    release(p, 160, 150);
    step();
    step();
    button->types.clear();

    // A pointer that moves in the frame its button goes down in moved before the press: no drag.
    p = press(150, 150);
    p->moveTo(V3(170, 480 - 150, 0), engine->frameCount + 1, 0.0);
    step();
    EXPECT_EQ(std::count(button->types.begin(), button->types.end(), EVENT_DRAG), 0);
    release(p, 170, 150);
    step();
    step();
    button->types.clear();

    // The wheel alone moves the pointer in mouse mode.
    input->setInputMode(INPUT_MODE_MOUSE);
    input->onMouseMove(160, 480 - 150);
    step();
    button->types.clear();
    WMhooks::mouseWheel(120);
    step();
    EXPECT_EQ(button->types, std::vector<int32_t>{EVENT_POINTER_MOVED});
    button->types.clear();

    // A character typed without any key going down, then a key going down.
    WMhooks::keyChar('x');
    step();
    EXPECT_EQ(button->types, std::vector<int32_t>{EVENT_KEY});
    step();
    key(SDL_SCANCODE_RETURN, true);
    step();
    EXPECT_EQ(button->types, (std::vector<int32_t>{EVENT_KEY, EVENT_KEY}));
}

TEST_F(PointerDispatcherTest, AFocusThatDiesIsForgotten)
{
    press(150, 150);
    step();
    EXPECT_EQ(dispatcher->getFocus(), button);
    delete button;
    button = nullptr;
    EXPECT_EQ(dispatcher->getFocus(), nullptr);
    EXPECT_EQ(dispatcher->getHover(), nullptr);
    WMhooks::keyChar('x');
    step();
    EXPECT_EQ(dispatcher->getFocus(), nullptr);
}

TEST_F(PointerDispatcherTest, SendEventGoesToTheTargetElseTheSender)
{
    dispatcher->sendEvent(9, other, button);
    EXPECT_EQ(button->types, std::vector<int32_t>{9});
    dispatcher->sendEvent(8, other, nullptr);
    EXPECT_EQ(other->types, std::vector<int32_t>{8});
    dispatcher->sendEvent(8, nullptr, nullptr);
}

namespace
{
using FakeRole = testsupport::NullRole;
struct RoleObject : ZeqBase, FakeRole {
};
} // namespace

TEST_F(PointerDispatcherTest, RunsUnderItsRoleAndLeavesNoneCurrent)
{
    FakeRole stray;
    NetRoleBase::setCurrent(&stray);
    step();
    EXPECT_EQ(NetRoleBase::current(), nullptr);

    // With a role in its reference, that role is current while the events go out.
    RoleObject role;
    dispatcher->roleRef.set(&role);
    struct Spy : Box {
        using Box::Box;
        bool onEvent(ObjectEvent* event) override
        {
            seen = NetRoleBase::current();
            return Box::onEvent(event);
        }
        NetRoleBase* seen = nullptr;
    };
    Spy* spy = new Spy(0, 0, 50, 50);
    root->addChild(spy);
    press(25, 25);
    step();
    EXPECT_EQ(spy->seen, static_cast<NetRoleBase*>(&role));
    EXPECT_EQ(NetRoleBase::current(), nullptr);
    dispatcher->roleRef.set(nullptr);
}

} // namespace
