// The property inspector on the real game: the row factory by exact property class, the layout at
// width 200 (groups indented), each row kind driven by clicks and keys through the pointer
// dispatcher (groups, booleans, enumerations, bit flags, typed values, pointers, remote calls,
// class constructors, sub-objects), read-only properties, the change reports reaching the host
// and the edited object, a real editor object of the level edited through its rows, and the
// inspector drawn on screen.
#include "engine/core/object/ChildIterator.h"
#include "engine/core/properties/PropertyArray.h"
#include "engine/core/properties/PropertyBitflag.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/properties/PropertySecureInt.h"
#include "engine/core/properties/PropertySubObject.h"
#include "engine/core/properties/PropertyUColor.h"
#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/RPC.h"
#include "engine/input/ZeqInput.h"
#include "game/frontend/editorgui/GUIeditBox.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "game/frontend/editorgui/PropertyEnumWidget.h"
#include "game/frontend/editorgui/PropertyTextWidget.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "support/TestSupport.h"
#include "tests/game/frontend/editorgui/EditorGuiFixture.h"

#include <typeinfo>

namespace property_inspector_test
{

using editorgui_fixture::EditorGuiFixture;

// A property name for failure messages (the names are plain ASCII).
std::string narrow(const UString& text)
{
    // Each 16-bit unit is cut down to one char, so a character beyond ASCII would come out as a
    // wrong byte and not as an error. Use it for messages, not for comparing names.
    return std::string(text.begin(), text.end());
}

// A call the inspector can run: counts its runs.
class CountingCall : public RPC
{
public:
    CountingCall() : RPC(true, true, false, nullptr) {}
    void addArgumentsTo(PropertyContainer* container) override
    {
        // Gives the call one argument, which the inspector is expected to show as a row of its own
        // below the call's row.
        PropertyContainer::addInt(argument, container, u"argument");
    }
    void execute() override { ++runs; }
    int32_t argument = 0;
    // Static because the tests name just the type, in PropertyRPC<CountingCall>, and never hold
    // the instance that runs. The count outlives a test, so a test that reads it sets it to 0
    // first.
    static inline int runs = 0;
};

// The two tables end differently. This one has no end mark and must be passed with its length, 3,
// while OPTION_NAMES is passed without a length and ends at its null entry.
const UChar* const MODE_NAMES[] = {u"idle", u"walk", u"run"};
const UChar* const OPTION_NAMES[] = {u"loop", u"mirror", u"fade", nullptr};

// One property of every kind the inspector knows, and a hidden one it must leave out.
class AllKinds : public Renderable
{
public:
    void addPropertiesTo(PropertyContainer* c) override
    {
        // The order of these calls is part of the tests. The layout test expects number, speed,
        // delay and label as the first four lines, and needs call to come after group so that
        // closing the group moves it.
        PropertyContainer::addInt(number, c, u"number");
        c->addChild(new PropertyFloat(u"speed", 0, speed));
        c->addChild(new PropertyDouble(u"delay", 0, delay));
        PropertyContainer::addUString(label, c, u"label");
        c->addChild(new PropertyDWORD(u"mask", 0, mask));
        c->addChild(new PropertyUColor(u"tint", 0, tint));
        c->addChild(new PropertySecureInt(u"lives", 0, lives));
        PropertyContainer::addBool(bFlag, c, u"bFlag");
        c->addChild(new PropertyBool(u"bLocked", PROP_READONLY, bLocked));
        c->addChild(new PropertyInt(u"fixed", PROP_READONLY, fixed));
        c->addChild(new PropertyEnum<int32_t>(u"mode", 0, mode, 3, MODE_NAMES));
        // Four values and no name table, so the cells have to fall back to the numbers 0 to 3 as
        // captions.
        c->addChild(new PropertyEnum<int32_t>(u"level", 0, level, 4));
        c->addChild(new PropertyBitflag(u"options", 0, options, 0x7, OPTION_NAMES));
        // The two pointers differ in the class they accept. The same drawable must be taken by
        // pTarget and refused by pScreen.
        c->addChild(new PropertyPointer(u"pTarget", 0, pTarget, Renderable::staticClass()));
        c->addChild(new PropertyPointer(u"pScreen", 0, pScreen, Context::staticClass()));
        c->addChild(new PropertyReference<Renderable>(u"pFollow", 0, follow));
        c->addChild(new PropertySubObject(u"inner", 0, inner));
        auto* group = new PropertyContainer(u"group", 0);
        PropertyContainer::addInt(groupValue, group, u"groupValue");
        auto* deeper = new PropertyContainer(u"deeper", 0);
        PropertyContainer::addInt(deepValue, deeper, u"deepValue");
        group->addChild(deeper);
        c->addChild(group);
        c->addChild(new PropertyRPC<CountingCall>(u"call", 0, this));
        c->addChild(new PropertyArray<float>(u"samples", 0, samples, sampleCount));
        c->addChild(new PropertyInt(u"secret", PROP_HIDDEN, secret));
    }
    bool onEvent(ObjectEvent* event) override
    {
        // Counts the event without consuming it; the base class still handles it and decides the
        // result.
        if (event->type == EVENT_REFRESH) ++refreshes;
        return ZeqBase::onEvent(event);
    }

    int32_t number = 7;
    float speed = 1.0f;
    double delay = 0.5;
    UString label = u"start";
    uint32_t mask = 0;
    UColor tint = 0xFFFFFFFFu;
    SecureInt lives{3};
    bool bFlag = false;
    bool bLocked = false;
    int32_t fixed = 9;
    int32_t mode = 0;
    int32_t level = 0;
    // Bit 0 is set from the start, so the first option begins with the "on" mark and the other two
    // with the "off" mark.
    int32_t options = 0x1;
    Renderable* pTarget = nullptr;
    Context* pScreen = nullptr;
    ObjectRef follow{this};
    ZeqBase inner;
    int32_t groupValue = 0;
    int32_t deepValue = 0;
    float* samples = nullptr;
    int32_t sampleCount = 0;
    int32_t secret = 0;
    int refreshes = 0;
};

// Starts each test with an AllKinds object open in the host's inspector and the pointer parked
// away from the rows. The helpers find rows by property name and work them with real clicks and
// keys, so a test sees the same path from dispatcher to row to property as a user's input.
class PropertyPanelTest : public EditorGuiFixture
{
protected:
    void SetUp() override
    {
        EditorGuiFixture::SetUp();
        object = new AllKinds();
        host->addChild(object);
        host->editObject(object);
        // The inspector's column spans x 190 to 390, so at x -300 no row is hovered when a test
        // begins.
        pointAt(pointerAt(V3(-300, -200, 0)));
        frames(2);
    }
    // The row of the property with that name, anywhere in the tree.
    PropertyWidget* row(const UString& name, ZeqBase* under = nullptr) const
    {
        // Searches depth first and includes disabled children, so rows inside closed groups are
        // found too. The first match wins, so a name that occurs in several groups needs the right
        // parent in "under". Children that are not rows, such as cells and edit boxes, are skipped
        // along with whatever is below them.
        for (ChildIterator it(under ? under : host->inspector, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
            auto* r = dynamic_cast<PropertyWidget*>(it.get<ZeqBase>());
            if (!r) continue;
            if (r->property->getName() == name) return r;
            if (PropertyWidget* found = row(name, r)) return found;
        }
        return nullptr;
    }
    // The middle of a row's first line, in the screen's world.
    static V3 lineCentre(PropertyWidget* r) { return r->local2world(V3(0, float(r->blockHeight / 2 - 5), 0)); }
    // The click also lands on the row's own line when the row is open. At height 10 the offset is
    // 10/2 - 5 = 0; an enumeration opened to height 50 gives 50/2 - 5 = 20, above its cells.
    void clickRow(PropertyWidget* r) { clickAt(lineCentre(r)); }
    void clickAway() { clickAt(V3(-300, -200, 0)); }
    // Opens a text row, types into its box and presses Enter (or the key given).
    void edit(const UString& name, const UString& typed, SDL_Scancode key = SDL_SCANCODE_UNKNOWN)
    {
        // The ASSERT checks in this helper leave just the helper, not the calling test, which goes
        // on with its own checks after a failure here.
        PropertyWidget* r = row(name);
        ASSERT_NE(r, nullptr) << narrow(name);
        clickRow(r);
        auto* text = dynamic_cast<PropertyTextWidget*>(r);
        ASSERT_NE(text, nullptr);
        // Without an open box the typed characters would go somewhere else and the later value
        // checks would fail for a misleading reason.
        ASSERT_TRUE(text->editing);
        type(typed);
        // SDL_SCANCODE_UNKNOWN stands for "no key given". Enter is then sent as a typed carriage
        // return, while other keys are sent as key taps.
        if (key == SDL_SCANCODE_UNKNOWN)
            type(UString(1, u'\r'));
        else
            tap(key);
    }

    // A plain pointer to the object given to the host in SetUp. A test that kills the object sets
    // this to null.
    AllKinds* object = nullptr;
};

TEST_F(PropertyPanelTest, TheFactoryPicksTheRowByThePropertysExactClass)
{
    struct Row {
        const char16_t* property;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& rowClass;
    } rows[] = {
        {u"number", typeid(PropertyTextWidget)},     {u"speed", typeid(PropertyTextWidget)},
        {u"delay", typeid(PropertyTextWidget)},      {u"label", typeid(PropertyTextWidget)},
        {u"mask", typeid(PropertyTextWidget)},       {u"tint", typeid(PropertyTextWidget)},
        {u"lives", typeid(PropertyTextWidget)},      {u"bFlag", typeid(PropertyBoolWidget)},
        {u"mode", typeid(PropertyEnumWidget)},       {u"options", typeid(PropertyBitflagWidget)},
        {u"pTarget", typeid(PropertyPointerWidget)}, {u"pFollow", typeid(PropertyPointerWidget)},
        {u"inner", typeid(PropertySubObjectWidget)}, {u"group", typeid(PropertyContainerWidget)},
        {u"call", typeid(PropertyRPCWidget)},        {u"samples", typeid(PropertyWidget)},
    };
    for (const Row& r : rows) {
        PropertyWidget* found = row(r.property);
        ASSERT_NE(found, nullptr) << narrow(r.property);
        // Compares the exact class and not a cast. A pointer row is also a PropertyTextWidget, so
        // a dynamic_cast would accept it where a plain text row is expected.
        EXPECT_EQ(typeid(*found), r.rowClass) << narrow(r.property);
    }
    EXPECT_EQ(row(u"secret"), nullptr) << "hidden properties are left out";
    EXPECT_NE(row(u"argument"), nullptr) << "a call's arguments are rows under it";
    // A class constructor, and disabled or dead properties that get no row.
    PropertyContainer list(u"CLASSES", 0);
    auto* cls = new PropertyClass(0, EditorCameraRailNode::staticClass(), u"EditorCameraRailNode");
    list.addChild(cls);
    int32_t a = 0, b = 0;
    auto* off = PropertyContainer::addInt(a, &list, u"off");
    off->bDisabled = true;
    auto* dead = PropertyContainer::addInt(b, &list, u"dead");
    dead->bDead = true;
    PropertyWidget* tree = PropertyInspector::makeGUI(&list);
    int children = 0;
    // Three properties went in and one row must come out. Disabled rows are counted as well, so a
    // row that was made and merely switched off would still fail the check.
    for (ChildIterator it(tree, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        ++children;
    EXPECT_EQ(children, 1);
    ASSERT_NE(tree->getFirstChild(), nullptr);
    EXPECT_EQ(typeid(*tree->getFirstChild()), typeid(PropertyClassWidget));
    EXPECT_FALSE(static_cast<PropertyClassWidget*>(tree->getFirstChild())->expanded) << "constructors start closed";
    // This tree was built directly with makeGUI and given to no parent, so the test has to get rid
    // of it itself.
    tree->netDelete();
}

TEST_F(PropertyPanelTest, RowsStackDownFromTheStartAndGroupsIndentTenNarrowerAtEachLevel)
{
    PropertyWidget* root = host->inspector->rootRow();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->width, 200);
    // A line is 10 high with its origin in the middle, so local y 5 is its top edge. With the
    // middle at x 290 and a width of 200, the column runs from 190 to 390.
    EXPECT_EQ(root->local2world(V3(0, 5, 0)), V3(290, 230, 0)) << "the top edge's middle at the start point";
    struct Row {
        const char16_t* name;
        int width;
        float left; // world x of the row's left edge
    } rows[] = {{u"number", 190, 200},
                {u"group", 190, 200},
                {u"groupValue", 180, 210},
                {u"deeper", 180, 210},
                {u"deepValue", 170, 220}};
    for (const Row& r : rows) {
        PropertyWidget* found = row(r.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->width, r.width) << narrow(r.name);
        // Local x runs from minus half to plus half the width. Rows share the right edge at 390,
        // so a narrower row starts further right: width 190 starts at 200, 180 at 210 and 170 at
        // 220.
        EXPECT_FLOAT_EQ(found->local2world(V3(-float(found->width) / 2, 0, 0)).x, r.left) << narrow(r.name);
        EXPECT_FLOAT_EQ(found->local2world(V3(float(found->width) / 2, 0, 0)).x, 390.0f) << "flush on the right";
    }
    // One line after another, no gaps, in declaration order.
    float top = 230.0f - 10.0f;
    // The root's own line takes 230 down to 220, so the expected tops are 220, 210, 200 and 190.
    for (const char16_t* name : {u"number", u"speed", u"delay", u"label"}) {
        PropertyWidget* r = row(name);
        EXPECT_FLOAT_EQ(r->local2world(V3(0, 5, 0)).y, top) << narrow(name);
        top -= 10.0f;
    }
    // Closing a group disables its rows, which keep their own state, and the rows below move up.
    PropertyWidget* group = row(u"group");
    PropertyWidget* call = row(u"call");
    // Noted while the group is still open, as the reference for both the closed and the reopened
    // layout.
    const float callTop = call->local2world(V3(0, 5, 0)).y;
    clickRow(group);
    EXPECT_FALSE(static_cast<PropertyContainerWidget*>(group)->expanded);
    EXPECT_TRUE(row(u"groupValue")->bDisabled);
    // Closing the outer group must not touch the inner one's own flag; otherwise reopening would
    // give fewer lines and the last position check would fail.
    EXPECT_TRUE(static_cast<PropertyContainerWidget*>(row(u"deeper"))->expanded);
    // Three lines of 10 vanish: groupValue, deeper and deepValue, the last one being inside the
    // nested group.
    EXPECT_FLOAT_EQ(call->local2world(V3(0, 5, 0)).y, callTop + 30.0f);
    clickRow(group);
    EXPECT_FALSE(row(u"groupValue")->bDisabled);
    EXPECT_FLOAT_EQ(call->local2world(V3(0, 5, 0)).y, callTop);
}

TEST_F(PropertyPanelTest, AnEnumerationOpensOnFocusStaysOpenOnASecondClickAndClosesOnAChoice)
{
    auto* level = static_cast<PropertyEnumWidget*>(row(u"level"));
    ASSERT_EQ(level->cellCount(), 4);
    std::vector<UString> captions;
    // The row is still closed and its cells are disabled, so a walk without the flag would miss
    // them.
    for (ChildIterator it(level, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        captions.push_back(it.get<GUIitem>()->caption);
    EXPECT_EQ(captions, (std::vector<UString>{u"0", u"1", u"2", u"3"})) << "no names: the numbers";
    EXPECT_EQ(static_cast<GUIitem*>(row(u"mode")->getFirstChild())->caption, u"idle");

    const int refreshes = object->refreshes;
    clickRow(level);
    EXPECT_TRUE(level->expanded);
    // The row's own line plus four cells, 10 + 4 * 10.
    EXPECT_EQ(level->blockHeight, 50);
    EXPECT_GT(object->refreshes, refreshes) << "the height change reached the edited object";
    // The click point is worked out again from the new height, so it hits the row's line and not
    // one of the cells, which would choose a value and close the row.
    clickRow(level);
    EXPECT_TRUE(level->expanded) << "a second click leaves it open";
    // Cell 2, the third under the row.
    auto* cell = static_cast<GUIitem*>(level->getFirstChild()->next->next);
    // The third cell stands for the value 2, as cells count from 0.
    clickAt(cell->local2world(V3()));
    EXPECT_EQ(object->level, 2);
    EXPECT_FALSE(level->expanded);
    EXPECT_EQ(level->blockHeight, 10);
    EXPECT_TRUE(cell->bDisabled);
}

TEST_F(PropertyPanelTest, BitFlagCellsToggleTheirBitAndMarkAndTheRowStaysOpen)
{
    auto* options = static_cast<PropertyBitflagWidget*>(row(u"options"));
    ASSERT_EQ(options->cellCount(), 3) << "names up to the null entry";
    std::vector<UString> captions;
    for (ChildIterator it(options, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
        captions.push_back(it.get<GUIitem>()->caption);
    // The mark comes first in the caption: 0x0E for a set bit, 0x0D for a clear one. The last
    // literal is split because a hex escape takes in all hex digits that follow, and "fade"
    // consists of nothing else.
    EXPECT_EQ(captions, (std::vector<UString>{u"\x0Eloop", u"\x0Dmirror",
                                              u"\x0D"
                                              u"fade"}));
    clickRow(options);
    ASSERT_TRUE(options->expanded);
    // Walks i links along the cells, without a check for the end, so i must be below cellCount().
    auto cellAt = [&](int i) {
        ZeqBase* c = options->getFirstChild();
        while (i-- > 0)
            c = static_cast<ZeqBase*>(c->next);
        return static_cast<GUIitem*>(c);
    };
    // Starting from 0x1, toggling bit 2 gives 0x5, toggling bit 0 gives 0x4, and toggling bit 2
    // again gives 0x0. Each step expects the other bits to be left alone.
    struct Step {
        int cell;
        int32_t value;
        char16_t mark;
    } steps[] = {{2, 0x5, 0x0E}, {0, 0x4, 0x0D}, {2, 0x0, 0x0D}};
    for (const Step& s : steps) {
        clickAt(cellAt(s.cell)->local2world(V3()));
        EXPECT_EQ(object->options, s.value);
        EXPECT_EQ(cellAt(s.cell)->caption[0], s.mark);
        EXPECT_TRUE(options->expanded);
    }
}

TEST_F(PropertyPanelTest, TypedValuesAreSetThroughTheProperty)
{
    struct Row {
        const char16_t* name;
        const char16_t* typed;
        SDL_Scancode key; // what ends the edit (Enter without one)
    } rows[] = {
        {u"number", u"42", SDL_SCANCODE_UNKNOWN},
        {u"speed", u"2.5", SDL_SCANCODE_TAB},
        {u"label", u"hello", SDL_SCANCODE_KP_ENTER},
        {u"tint", u"ff102030", SDL_SCANCODE_UNKNOWN},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(narrow(r.name));
        // Taken afresh for each row, so every single edit has to report its change and not just
        // the first one.
        const int refreshes = object->refreshes;
        edit(r.name, r.typed, r.key);
        auto* text = static_cast<PropertyTextWidget*>(row(r.name));
        EXPECT_FALSE(text->editing);
        EXPECT_EQ(text->blockHeight, 10);
        EXPECT_TRUE(text->editBox->bDisabled);
        EXPECT_GT(object->refreshes, refreshes);
        clickAway();
    }
    EXPECT_EQ(object->number, 42);
    EXPECT_FLOAT_EQ(object->speed, 2.5f);
    EXPECT_EQ(object->label, u"hello");
    // The text is read as hexadecimal without a prefix: "ff102030" becomes 0xFF102030.
    EXPECT_EQ(object->tint, 0xFF102030u);
    EXPECT_EQ(object->lives.get(), 3) << "a masked counter shows no text and takes none";
    // Text that does not parse, and an emptied box, leave the value alone; Delete clears it.
    edit(u"number", u"abc");
    EXPECT_EQ(object->number, 42);
    clickAway();
    edit(u"label", u"");
    EXPECT_EQ(object->label, u"hello");
    clickAway();
    edit(u"label", u"", SDL_SCANCODE_DELETE);
    EXPECT_EQ(object->label, u"");
}

TEST_F(PropertyPanelTest, ReadOnlyPropertiesShowButNeverChange)
{
    auto* locked = row(u"bLocked");
    clickRow(locked);
    EXPECT_FALSE(object->bLocked);
    // Sent straight to the row because a click through the dispatcher does not show the test what
    // onEvent returned.
    ObjectEvent click;
    click.type = EVENT_CLICK;
    click.receiver = locked;
    EXPECT_TRUE(locked->onEvent(&click)) << "the click is still swallowed";
    auto* fixed = static_cast<PropertyTextWidget*>(row(u"fixed"));
    clickRow(fixed);
    EXPECT_FALSE(fixed->editing);
    EXPECT_TRUE(fixed->editBox->bDisabled);
    // On a writable row this would have stored 1. The keys are sent although no box is open, to
    // show that they do not reach the value by another way.
    type(u"1\r");
    EXPECT_EQ(object->fixed, 9);
    // A writable boolean flips on each click.
    clickRow(row(u"bFlag"));
    EXPECT_TRUE(object->bFlag);
    clickRow(row(u"bFlag"));
    EXPECT_FALSE(object->bFlag);
}

TEST_F(PropertyPanelTest, PointerShortcutsAssignEditAndPickOnlyWhatFits)
{
    auto* target = static_cast<PropertyPointerWidget*>(row(u"pTarget"));
    auto* screen = static_cast<PropertyPointerWidget*>(row(u"pScreen"));
    // A drawable of the screen outside the inspector.
    auto* other = new GUIitem(game->themeMinimal, GUI_STYLE_GENERIC);
    other->setSize(60, 10);
    other->position = V3(-200, 100, 0);
    other->updateXform();
    host->addChild(other);
    // Ctrl+G with nothing under the pointer.
    clickRow(target);
    ASSERT_TRUE(target->editing);
    // The row clicked above keeps the focus while the pointer moves on. The shortcut goes to the
    // focused row, and what it assigns is taken from under the pointer, so the click must come
    // before the move.
    pointAt(pointerAt(V3(-300, -200, 0)));
    frame();
    ctrlTap(SDL_SCANCODE_G);
    EXPECT_EQ(object->pTarget, nullptr);
    // Over the drawable: the pointer takes it, and the row shows green meanwhile.
    pointAt(pointerAt(other->position));
    // The dispatcher picks the hovered item late in a frame, so the row can react to it one frame
    // later.
    frames(2);
    // The image is not used; the call is there so that the row has been drawn before its color is
    // read.
    picture();
    EXPECT_EQ(target->color, PropertyPointerWidget::CAN_ASSIGN_COLOR);
    ctrlTap(SDL_SCANCODE_G);
    EXPECT_EQ(object->pTarget, other);
    EXPECT_TRUE(target->editBox->text.empty()) << "the key went to the row, not into the box";
    // A pointer to screens does not take a drawable: nothing changes, red, but the key is consumed.
    clickRow(screen);
    ASSERT_TRUE(screen->editing);
    pointAt(pointerAt(other->position));
    frames(2);
    picture();
    EXPECT_EQ(screen->color, PropertyPointerWidget::CANNOT_ASSIGN_COLOR);
    // The keys are pressed by hand and not with ctrlTap, so that both are still down when the row
    // is called directly below. That direct call is what makes the return value visible.
    testsupport::pushKeyEvent(SDL_SCANCODE_LCTRL, true);
    frame();
    testsupport::pushKeyEvent(SDL_SCANCODE_G, true);
    frame();
    ObjectEvent key;
    key.type = EVENT_KEY;
    // Addressed to the edit box but handed to the row's preview, where the row can take the
    // shortcut before its box does.
    key.receiver = screen->editBox;
    EXPECT_TRUE(screen->onPreviewEvent(&key));
    // Both keys must be up again before the next step, or the Ctrl+F below would start with keys
    // still held.
    testsupport::pushKeyEvent(SDL_SCANCODE_G, false);
    testsupport::pushKeyEvent(SDL_SCANCODE_LCTRL, false);
    frame();
    EXPECT_EQ(object->pScreen, nullptr);
    // Ctrl+F on the assigned pointer edits the pointee and gives it the focus.
    clickRow(row(u"pTarget"));
    ctrlTap(SDL_SCANCODE_F);
    ASSERT_FALSE(host->edits.empty());
    EXPECT_EQ(host->edits.back(), other);
    EXPECT_EQ(host->inspector->editedObject(), other);
    EXPECT_EQ(dispatcher()->getFocus(), other);
    // The inspector now shows another object, and the rows of the old one go on the next tick. The
    // row pointers taken above must not be used after this.
    frames(2);
}

TEST_F(PropertyPanelTest, ASkinPointerOpensThePickerOnCtrlB)
{
    // A drawable's own skin pointer travels as a resource name.
    auto* drawable = new Renderable();
    host->addChild(drawable);
    host->editObject(drawable);
    // The new rows need a frame before they are looked up and clicked.
    frame();
    auto* skin = static_cast<PropertyPointerWidget*>(row(u"pSkin"));
    // A static_cast leaves a null pointer null, so a missing row is still caught here before it is
    // used.
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->isSkinPointer());
    clickRow(skin);
    ctrlTap(SDL_SCANCODE_B);
    // The request names both the object and the property, so the host knows where a chosen skin
    // has to go.
    EXPECT_EQ(host->pickerOwner, drawable);
    EXPECT_EQ(host->pickerSlot, skin->property);
}

TEST_F(PropertyPanelTest, CallsRunOnCtrlXAndSubObjectsOpenOnCtrlF)
{
    CountingCall::runs = 0;
    clickRow(row(u"call"));
    ctrlTap(SDL_SCANCODE_X);
    EXPECT_EQ(CountingCall::runs, 1);
    clickRow(row(u"inner"));
    ctrlTap(SDL_SCANCODE_F);
    EXPECT_EQ(host->inspector->editedObject(), &object->inner);
    EXPECT_EQ(dispatcher()->getFocus(), &object->inner);
    frames(2); // the old rows go on the next tick
}

TEST_F(PropertyPanelTest, AConstructorRowPlacesItsObjectOnceAndASecondCtrlXDoesNothing)
{
    auto* list = new PropertyContainer(u"CLASSES", 0);
    auto* cls = new PropertyClass(0, EditorCameraRailNode::staticClass(), u"EditorCameraRailNode");
    list->addChild(cls);
    // Ends the editing of the fixture's object first; the list shown next belongs to no edited
    // object.
    host->inspector->show(nullptr);
    host->inspector->showProperties(list);
    frame();
    // Kept now because placing the object empties cls->heldObject, and the test must still
    // recognize the object afterwards.
    ZeqBase* held = cls->heldObject;
    ASSERT_NE(held, nullptr);
    auto* classRow = static_cast<PropertyClassWidget*>(row(u"EditorCameraRailNode"));
    // Constructor rows start closed, so the construct row inside can be clicked only after this.
    clickRow(classRow);
    ASSERT_TRUE(classRow->expanded);
    // The construct call's row inside it has the focus when the keys come.
    clickRow(row(u"construct"));
    ctrlTap(SDL_SCANCODE_X);
    ASSERT_EQ(host->placed.size(), 1u);
    EXPECT_EQ(host->placed[0], held);
    EXPECT_EQ(cls->heldObject, nullptr);
    // The focus is still on the construct row, so the shortcut arrives again, but heldObject is
    // already null and nothing more may be placed.
    ctrlTap(SDL_SCANCODE_X);
    EXPECT_EQ(host->placed.size(), 1u);
}

TEST_F(PropertyPanelTest, ChangeReportsReachTheHostAndTheEditedObjectWhichClosesTheInspectorWhenItDies)
{
    const int refreshes = object->refreshes, changes = host->changes;
    clickRow(row(u"bFlag"));
    // Exactly one report each: a change reported twice would fail here, unlike in the tests that
    // just ask for an increase.
    EXPECT_EQ(object->refreshes, refreshes + 1);
    EXPECT_EQ(host->changes, changes + 1);
    // Showing the same object again rebuilds nothing.
    PropertyWidget* root = host->inspector->rootRow();
    host->editObject(object);
    EXPECT_EQ(host->inspector->rootRow(), root);
    object->netDelete();
    object = nullptr;
    // Checked with no frame in between: the inspector has to let go of the object during netDelete
    // itself, not on a later tick.
    EXPECT_EQ(host->inspector->rootRow(), nullptr);
    EXPECT_EQ(host->inspector->editedObject(), nullptr);
    frames(2);
}

TEST_F(PropertyPanelTest, ARealEditorObjectIsEditedThroughItsRows)
{
    auto* node = new EditorCameraRailNode();
    host->addChild(node);
    host->editObject(node);
    frame();
    struct Row {
        const char16_t* name;
        const std::type_info& rowClass;
    } kinds[] = {
        {u"editorObjectUID", typeid(PropertyTextWidget)}, {u"bUndeletable", typeid(PropertyBoolWidget)},
        {u"nodeType", typeid(PropertyEnumWidget)},        {u"cameraSpeed", typeid(PropertyTextWidget)},
        {u"position", typeid(PropertyContainerWidget)},   {u"color", typeid(PropertyTextWidget)},
        {u"pSkin", typeid(PropertyPointerWidget)},
    };
    for (const Row& k : kinds) {
        PropertyWidget* found = row(k.name);
        ASSERT_NE(found, nullptr) << narrow(k.name);
        EXPECT_EQ(typeid(*found), k.rowClass) << narrow(k.name);
    }
    EXPECT_EQ(row(u"construct"), nullptr) << "constructor descriptions are left out";
    // The enumeration by name, a float, a vector component (the object moves) and a flag.
    auto* nodeType = static_cast<PropertyEnumWidget*>(row(u"nodeType"));
    clickRow(nodeType);
    clickAt(static_cast<GUIitem*>(nodeType->getFirstChild()->next->next)->local2world(V3()));
    EXPECT_EQ(node->nodeType, 2);
    clickAway();
    edit(u"cameraSpeed", u"3.5");
    EXPECT_FLOAT_EQ(node->cameraSpeed, 3.5f);
    clickAway();
    // Searched under position because a name as short as x may occur in other groups, and a search
    // of the whole tree returns the first match.
    PropertyWidget* x = row(u"x", row(u"position"));
    ASSERT_NE(x, nullptr);
    clickRow(x);
    // Typed directly and not through edit(), which would look the name up in the whole tree again.
    type(u"12\r");
    EXPECT_FLOAT_EQ(node->position.x, 12.0f);
    EXPECT_FLOAT_EQ(node->local2world(V3()).x, 12.0f) << "the refresh brought its placement up to date";
    clickAway();
    clickRow(row(u"bUndeletable"));
    EXPECT_TRUE(node->bUndeletable);
    auto* uid = static_cast<PropertyTextWidget*>(row(u"editorObjectUID"));
    clickRow(uid);
    EXPECT_FALSE(uid->editing) << "read-only";
}

TEST_F(PropertyPanelTest, TheInspectorDrawsItsRowsAndTheHoveredRowWarmsUp)
{
    // Each row shows white text (name and value) on its line, inside the column 190..390.
    const auto image = picture();
    for (const char16_t* name : {u"number", u"label", u"mode"}) {
        PropertyWidget* r = row(name);
        const V3 c = lineCentre(r);
        int white = 0;
        for (float x = 195; x < 385; x += 0.5f)
            white += brightness(pixelAt(*image, V3(x, c.y, 0))) > 600;
        EXPECT_GT(white, 6) << narrow(name);
    }
    int outside = 0;
    // Scans a vertical line at x 150, 40 units left of the column's edge, over nearly the full
    // height of the screen.
    for (float y = -230; y < 230; y += 2)
        outside += brightness(pixelAt(*image, V3(150, y, 0))) > 100;
    EXPECT_EQ(outside, 0) << "nothing left of the column";
    // A pointer row draws a line to the drawable it points at, edited or not.
    auto* marker = new GUIitem(game->themeMinimal, GUI_STYLE_GENERIC);
    marker->setSize(20, 10);
    marker->position = V3(-200, 100, 0);
    marker->updateXform();
    host->addChild(marker);
    object->pTarget = marker;
    // pTarget was set directly, past its property, so no change was reported. Showing the same
    // object again rebuilds nothing, hence the step through null to get fresh rows.
    host->editObject(nullptr);
    host->editObject(object);
    frame();
    PropertyWidget* target = row(u"pTarget");
    const V3 from = target->boundsCenter;
    // Halfway between the row and the marker the picture is clear of both, so brightness there can
    // come only from the line.
    const V3 middle((from.x + marker->position.x) / 2, (from.y + marker->position.y) / 2, 0);
    const auto linked = picture();
    int onLine = 0;
    // Looks a little above and below the computed point, as a thin slanted line need not cover
    // that exact pixel.
    for (float dy = -2; dy <= 2; dy += 0.5f)
        onLine += brightness(pixelAt(*linked, V3(middle.x, middle.y + dy, 0))) > 200;
    EXPECT_GT(onLine, 0) << "the line to the pointee";
    EXPECT_FALSE(static_cast<PropertyTextWidget*>(target)->editing);
    // The hovered row's tint reaches the highlight within a quarter second.
    PropertyWidget* number = row(u"number");
    pointAt(pointerAt(lineCentre(number)));
    frame();
    const double start = host->time;
    // The limit of one second ends the loop if the color never arrives; the check after it then
    // fails instead of the test hanging.
    while (number->currentColor != GUIitem::HIGHLIGHT_COLOR && host->time - start < 1.0)
        frame();
    EXPECT_EQ(number->currentColor, GUIitem::HIGHLIGHT_COLOR);
    // A quarter second for the fade plus some room, since time advances in whole frames.
    EXPECT_LE(host->time - start, 0.3);
}

} // namespace property_inspector_test
