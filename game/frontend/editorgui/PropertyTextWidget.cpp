// Text and pointer rows: the edit box's life inside the row, the pointer's shortcuts and marks.
#include "game/frontend/editorgui/PropertyTextWidget.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/frontend/editorgui/EditorHost.h"
#include "game/frontend/editorgui/GUIeditBox.h"
#include "game/frontend/editorgui/GUItheme.h"

#include <cmath>

namespace
{

// Runs the typed edit of a row and adds the pointer row's keys and drawing to it. Focus leads to
// beginEdit, which enables the box, doubles the block height and hands the focus on to the box;
// the box's change report bubbles back to applyEdit, which writes the text and halves the height.
// Pointer rows keep that cycle and catch their shortcuts in the preview event, while the focus is
// on the box. The same test, assignable, decides what Ctrl+G stores and which colour the row shows
// for the object under the pointer.
PointerDispatcher* dispatcher()
{
    return zeq ? zeq->pPointerDispatcher : nullptr;
}

// The nearest context holding the object, without the fatal look-up's demand that one exists.
Context* contextOf(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent())
        if (auto* context = dynamic_cast<Context*>(o)) return context;
    return nullptr;
}

bool isInside(const ZeqBase* object, const ZeqBase* ancestor)
{
    for (const ZeqBase* o = object; o; o = o->getParent())
        if (o == ancestor) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text rows

PropertyTextWidget::PropertyTextWidget(Property* property_) : PropertyWidget(property_)
{
    editBox = new GUIeditBox(theme);
    addChild(editBox);
    // The box exists even for a read-only property, where it stays disabled because beginEdit
    // returns early.
    setChildrenDisabled(true);
}

bool PropertyTextWidget::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_FOCUS_GAINED) {
        beginEdit();
        return true;
    }
    return ZeqBase::onEvent(event);
}

void PropertyTextWidget::beginEdit()
{
    // Without the editing test a second focus event would double the height again, from 20 to 40,
    // and applyEdit would halve it only once.
    if (isReadOnly() || editing) return;
    editing = true;
    editBox->bDisabled = false;
    // The box opens empty instead of holding the current value, which is why an empty commit can
    // mean no change.
    editBox->text.clear();
    blockHeight *= 2;
    if (PointerDispatcher* d = dispatcher()) d->setFocus(editBox);
    reportChange();
}

bool PropertyTextWidget::onBubbledEvent(ObjectEvent* event)
{
    // The row reports its own changes with the same event type, so the sender test is what tells a
    // commit from the row's own report.
    if (event && event->type == EVENT_OBJECT_CHANGED && event->sender == editBox) applyEdit();
    return ZeqBase::onBubbledEvent(event);
}

void PropertyTextWidget::applyEdit()
{
    if (isReadOnly() || !editing) return;
    // Cleared before anything is written or reported, so a further report from the box during this
    // call cannot halve the height twice.
    editing = false;
    editBox->bDisabled = true;
    const UString typed = editBox->text;
    // The mark counts only when it is the whole text; it then sets an empty string. An empty box
    // skips both branches.
    if (typed == UString(1, GUIeditBox::CLEAR_MARK))
        property->setValueString(UString());
    else if (!typed.empty())
        property->setValueString(typed);
    blockHeight /= 2;
    // Sent even when no value was written, because the row has become shorter and the rows below
    // must move up.
    reportChange();
}

void PropertyTextWidget::layout(V3* cursor, float width_)
{
    placeLine(cursor, width_);
    // With blockHeight 20 and a row height of 10, the row's text line is centred at 5 and the box
    // at -5. Half the width difference puts the box against the right edge.
    editBox->position = V3(float((int32_t(width_) - editBox->width) / 2), -float(theme->rowHeight / 2), 0.0f);
    editBox->updateXform();
}

// ---------------------------------------------------------------------------------------------
// Pointer rows

PropertyPointer* PropertyPointerWidget::pointer() const
{
    // Null when the property is of another class, so callers must test the result.
    return dynamic_cast<PropertyPointer*>(property);
}

bool PropertyPointerWidget::isSkinPointer() const
{
    return (property->flags & PROP_RESOURCE) != 0;
}

ZeqBase* PropertyPointerWidget::assignable(ZeqBase* object) const
{
    PropertyPointer* p = pointer();
    if (!p || !object || !p->pointeeClass) return nullptr;
    ZeqBase* candidate = object;
    if (isSkinPointer()) {
        auto* drawable = dynamic_cast<Renderable*>(object);
        if (!drawable || drawable->bOwnsSkin || !drawable->pSkin) return nullptr;
        // From here on the class check and accepts judge the skin, not the drawable it came from.
        candidate = drawable->pSkin;
    }
    if (!candidate->getClass()->isKindOf(p->pointeeClass) || !p->accepts(candidate)) return nullptr;
    return candidate;
}

bool PropertyPointerWidget::onPreviewEvent(ObjectEvent* event)
{
    PropertyPointer* p = pointer();
    if (event && event->type == EVENT_KEY && p) {
        EditorHost* host = findHost();
        if (isSkinPointer() && ctrlKey(DIK_B)) {
            // The key is used up even without a host. The other two shortcuts do the same when
            // there is nothing to assign or follow, so the key does not go on to the box.
            if (host) host->openResourcePicker(host->editedObject(), p);
            return true;
        }
        if (ctrlKey(DIK_G)) {
            PointerDispatcher* d = dispatcher();
            // Without a dispatcher or an object under the pointer, assignable gets null and
            // returns null, and the property keeps its value.
            if (ZeqBase* value = assignable(d ? d->getHover() : nullptr)) {
                p->setPointer(value);
                reportChange();
            }
            return true;
        }
        if (ctrlKey(DIK_F) && p->pointeeClass && p->pointeeClass->isKindOf(ZeqBase::staticClass())) {
            ZeqBase* target = p->getPointer();
            PointerDispatcher* d = dispatcher();
            // The host may replace this row's tree: nothing of the row is used after it.
            if (host && target) {
                host->editObject(target);
                if (d) d->setFocus(target);
            }
            return true;
        }
    }
    return ZeqBase::onPreviewEvent(event);
}

void PropertyPointerWidget::render()
{
    PropertyWidget::render();
    if (bHidden) return;
    PointerDispatcher* d = dispatcher();
    UColor next = 0xFFFFFFFFu;
    ZeqBase* hover = d ? d->getHover() : nullptr;
    // While the row is edited the focus is on the box, a child of this row, so the test goes by
    // ancestry.
    if (d && hover && isInside(d->getFocus(), this)) {
        // A skin pointer stays white over anything that is not drawable; other pointers turn red
        // over whatever they cannot take.
        if (!isSkinPointer() || dynamic_cast<Renderable*>(hover))
            next = assignable(hover) ? CAN_ASSIGN_COLOR : CANNOT_ASSIGN_COLOR;
    }
    // Set after the base class has drawn, so a new colour can show only from the next drawing on.
    color = next;
    PropertyPointer* p = pointer();
    if (p && p->pointeeClass && p->pointeeClass->isKindOf(Renderable::staticClass()))
        if (ZeqBase* target = p->getPointer()) drawLinkTo(target);
}

void PropertyPointerWidget::drawLinkTo(ZeqBase* object)
{
    auto* target = dynamic_cast<Renderable*>(object);
    Context* from = contextOf(object);
    Context* here = contextOf(this);
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!target || !from || !here || !g) return;
    // The target may be in another context than the row, so its position is converted before the
    // line is drawn.
    const V3 at = here->convertPositionFrom(from, target->position.x, target->position.y, target->position.z);
    drawLine(boundsCenter.x, boundsCenter.y, at.x, at.y, LINE_NEAR_COLOR, LINE_FAR_COLOR);
    if (target->bSkipVisibility || !from->camera) return;
    const float depth = -from->camera->eye.z;
    // Drops a camera at or beyond z = 0, which would make the division below fail or turn the
    // radius negative.
    if (!(depth > 0.0f)) return;
    const V3 c =
        here->convertPositionFrom(from, target->boundsCenter.x, target->boundsCenter.y, target->boundsCenter.z);
    // The radius shrinks with distance: on a screen 1000 wide, a radius of 10 stays 10 for an eye
    // at z = -500 and becomes 5 at -1000.
    const float r = target->boundsRadius * (float(g->screenWidth) / 2.0f) / depth;
    VertexBuffer circle(CIRCLE_POINTS);
    for (int i = 0; i < CIRCLE_POINTS; ++i) {
        const float a = float(i) * 6.28f / float(CIRCLE_POINTS);
        circle.vertices[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a), target->position.z, LINE_NEAR_COLOR, 0, 0};
    }
    circle.upload();
    Matrix identity = matrixIdentity();
    // The points are already in the row's context, so a world transform left from an earlier
    // drawing would displace them.
    if (g->dxDevice) g->dxDevice->setTransform(GFXTS_WORLD, &identity);
    circle.draw(nullptr, VertexBuffer::LINE_STRIP, 0, CIRCLE_POINTS);
}
