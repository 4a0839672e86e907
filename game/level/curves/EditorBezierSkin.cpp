// Curve skins: their record, the construct call and the strip's settings.
#include "game/level/curves/EditorBezierSkin.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyFloat.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/properties/PropertyRPC.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/media/images/Quad.h"
#include "game/effects/PathStripSkin.h"

#include <algorithm>

// Bends an image along a level curve by giving the curve a strip skin of its own and keeping that
// strip in step with the curve's settings. The construct call stores the image and lays out two
// vertices. After a load, netPostReplicate makes a fresh strip, and netPostReplicateTree then
// fills it in through applySettings. Later changes reach the strip by the same route from refresh,
// so a new setting has to be passed on in applySettings to have an effect.
ZEQ_REGISTER_CLASS_ID(RPCEditorBezierSkinConstruct, RPC, 0x3760d00d);

RPCEditorBezierSkinConstruct::RPCEditorBezierSkinConstruct(EditorBezierSkin* skin, Quad* image)
    : RPC(true, true, false, skin), quad(image)
{
}

// The image is left out of the packet, and a call that is being read is marked as failed after its
// base part.
void RPCEditorBezierSkinConstruct::serialize(Packet& packet)
{
    RPC::serialize(packet);
    if (packet.isReading()) packet.setReadError();
}

// The image enters the curve's record through this list, separately from serialize.
void RPCEditorBezierSkinConstruct::addArgumentsTo(PropertyContainer* container)
{
    container->addChild(new PropertyPointer(u"", PROP_RESOURCE, quad, Quad::staticClass()));
}

void RPCEditorBezierSkinConstruct::execute()
{
    if (auto* skin = dynamic_cast<EditorBezierSkin*>(target)) skin->local_construct(quad);
}

ZEQ_REGISTER_CLASS_ID(EditorBezierSkin, EditorBezierPath, 0xa4326765);

// The held call is bound to this object and starts without an image.
EditorBezierSkin::EditorBezierSkin() : constructCall(this)
{
    // The strip is made here, never read from a file.
    bOwnsSkin = true;
}

void EditorBezierSkin::addPropertiesTo(PropertyContainer* container)
{
    EditorBezierPath::addPropertiesTo(container);
    container->addChild(new PropertyPointer(u"pRefQuad", PROP_RESOURCE, pRefQuad, Quad::staticClass()));
    PropertyContainer::addInt(deformSegments, container, u"deformSegments");
    PropertyContainer::addBool(bSkinMap1to1, container, u"bSkinMap1to1");
    PropertyContainer::addFloat(skinThicknessScale, container, u"skinThicknessScale");
    PropertyContainer::addFloat(skinBulge, container, u"skinBulge");
    PropertyContainer::addFloat(skinOffcenter, container, u"skinOffcenter");
    // Refers to the held constructCall instead of making a new call, so the record carries the
    // image stored in it.
    container->addChild(
        new PropertyHeldRPC<RPCEditorBezierSkinConstruct>(u"construct", PROP_CONSTRUCTOR, constructCall, this));
}

// Null until netPostReplicate has made the strip, or when the skin is of another kind; callers
// must test it.
CurveStripSkin* EditorBezierSkin::strip() const
{
    return dynamic_cast<CurveStripSkin*>(pSkin);
}

void EditorBezierSkin::local_construct(Quad* quad)
{
    pRefQuad = quad;
    // An image 120 wide gives vertices at -60 and 60. Without an image both land on the object's
    // origin. The vertices are appended, so a second call adds two more to those present.
    const float half = quad ? quad->width * 0.5f : 0.0f;
    appendVertex(V3(-half, 0.0f, 0.0f));
    appendVertex(V3(half, 0.0f, 0.0f));
}

void EditorBezierSkin::netPostReplicate()
{
    EditorBezierPath::netPostReplicate();
    if (pSkin) {
        Skin* old = pSkin;
        // Cleared before the deletion, so nothing that runs during it can reach the old strip
        // through pSkin, and setSkin starts from an empty slot.
        pSkin = nullptr;
        old->netDelete();
    }
    setSkin(new CurveStripSkin(this));
}

void EditorBezierSkin::netPostReplicateTree()
{
    EditorBezierPath::netPostReplicateTree();
    applySettings();
}

void EditorBezierSkin::refresh()
{
    EditorBezierPath::refresh();
    applySettings();
}

void EditorBezierSkin::applySettings()
{
    CurveStripSkin* s = strip();
    if (!s) return;
    // A local copy is corrected and deformSegments is left alone, so the record keeps the value it
    // was given. A stored 5000 is drawn with 8 columns.
    int32_t columns = deformSegments;
    if (columns < MIN_DEFORM_SEGMENTS || columns > MAX_DEFORM_SEGMENTS) {
        // refresh comes through here repeatedly; the flag keeps this to one message per object.
        if (!bLoggedColumns)
            ZEQ_LOG(u"The curve skin with editor UID %d has %d strip columns, not %d to %d; it takes %d.",
                    editorObjectUID, columns, MIN_DEFORM_SEGMENTS, MAX_DEFORM_SEGMENTS, DEFAULT_DEFORM_SEGMENTS);
        bLoggedColumns = true;
        columns = DEFAULT_DEFORM_SEGMENTS;
    }
    s->columns = columns;
    // Each column takes two vertices, so 8 columns need 16. The size must be set before the branch
    // below, which blanks exactly numVertices entries.
    s->vertexBuffer.setNumVertices(2 * columns);
    s->uByLength = bSkinMap1to1;
    s->widthScale = skinThicknessScale;
    s->bulge = skinBulge;
    s->split = skinOffcenter;
    // An image without a texture (none chosen, or a stand-in) leaves the strip empty.
    if (pRefQuad && pRefQuad->texture) {
        s->setSourceSkin(pRefQuad);
    } else {
        s->source = nullptr;
        s->texture = nullptr;
        s->width = s->height = 0.0f;
        std::fill(s->vertexBuffer.vertices, s->vertexBuffer.vertices + s->vertexBuffer.numVertices, Vertex{});
        s->vertexBuffer.upload();
    }
    // Comes last so that it sees the size left by either branch, the image's or zero.
    updateXform();
}
