// The editing view's drawings, built from lines and the editor's images.
#include "game/level/model/EditorDrawing.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/Skin.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelEditing.h"

#include <cmath>

// Draws the marks of the editing view: arrows, gradient lines, circles, crosses and labels. Lines
// go to drawLine with x and y only, while images pass through drawEditorSprite, which places a
// temporary Renderable and draws it at once. Images are looked up by name at each call and labels
// take the view's font, so a missing image or view leaves that mark undrawn.
LevelEditing* editingView()
{
    return LevelEditing::active();
}

EditorLevel* editedLevel()
{
    LevelEditing* editing = LevelEditing::active();
    return editing ? editing->editedLevel() : nullptr;
}

Skin* editorImage(const UChar* name)
{
    return zeq && zeq->pResourceManager ? dynamic_cast<Skin*>(zeq->pResourceManager->find(false, name)) : nullptr;
}

void drawEditorArrow(const V3& from, const V3& to, uint32_t colour, uint32_t endColour)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Equal end points give length 0 and angle 0, which leaves only a head pointing along +x.
    const float angle = std::atan2(dy, dx);
    const float c = std::cos(angle), s = std::sin(angle);
    const float mx = (from.x + to.x) * 0.5f, my = (from.y + to.y) * 0.5f;
    // Points along the arrow's own x axis, turned and placed at the midpoint.
    auto at = [&](float x, float y, float& wx, float& wy) {
        wx = mx + x * c - y * s;
        wy = my + x * s + y * c;
    };
    float x0, y0, x1, y1;
    at(-length * 0.5f, 0.0f, x0, y0);
    at(length * 0.5f, 0.0f, x1, y1);
    drawLine(x0, y0, x1, y1, colour, endColour);
    float tipX, tipY;
    at(0.0f, 0.0f, tipX, tipY);
    // From (0,0) to (100,0) the midpoint is (50,0), and the two strokes reach it from (40,5) and
    // (40,-5). The head keeps this size however short the line is.
    for (float side : {5.0f, -5.0f}) {
        float bx, by;
        at(-10.0f, side, bx, by);
        drawLine(bx, by, tipX, tipY, colour);
    }
}

void drawEditorSprite(Skin* skin, const V3& position, uint32_t colour, float rotationZ, float scale)
{
    if (!skin) return;
    Renderable mark;
    mark.color = colour;
    const V3 rotation(0.0f, 0.0f, rotationZ);
    const V3 scaling(scale, scale, 1.0f);
    mark.setPlacement(skin, &position, &rotation, &scaling, nullptr, nullptr);
    mark.render();
    // The mark only borrows the skin, so it lets go of it before it is destroyed here.
    mark.setSkin(nullptr);
}

void drawEditorCircle(const V3& centre, uint32_t colour, float radius)
{
    Skin* skin = editorImage(u"editor_circle:0");
    if (!skin || skin->width <= 0.0f) return;
    // A radius of 50 with an image 200 wide gives a scale of 0.5. The test above keeps a zero
    // width out of the division.
    drawEditorSprite(skin, centre, colour, 0.0f, 2.0f * radius / skin->width);
}

void drawEditorCross(const V3& position, uint32_t colour)
{
    drawEditorSprite(editorImage(u"editor_x:0"), position, colour);
}

void drawEditorGradientLine(const V3& from, const V3& to, uint32_t colour, uint32_t endColour)
{
    const uint32_t end = endColour ? endColour : colour;
    auto mix = [&](float f) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float a = static_cast<float>((colour >> shift) & 0xffu);
            const float b = static_cast<float>((end >> shift) & 0xffu);
            // The fraction is dropped: halfway from 0 to 255 gives 127.
            out |= (static_cast<uint32_t>(a + (b - a) * f) & 0xffu) << shift;
        }
        return out;
    };
    constexpr int VERTICES = 32;
    for (int i = 0; i + 1 < VERTICES; ++i) {
        // 32 vertices make 31 pieces. Each piece ends at the fraction where the next begins, so
        // places and colours meet at the joints.
        const float f0 = static_cast<float>(i) / (VERTICES - 1), f1 = static_cast<float>(i + 1) / (VERTICES - 1);
        drawLine(from.x + (to.x - from.x) * f0, from.y + (to.y - from.y) * f0, from.x + (to.x - from.x) * f1,
                 from.y + (to.y - from.y) * f1, mix(f0), mix(f1));
    }
}

void drawEditorText(const V3& position, uint32_t colour, uint32_t flags, const UString& text)
{
    LevelEditing* editing = LevelEditing::active();
    FontQuad* font = editing ? editing->labelFont() : nullptr;
    if (font) font->drawText(position, colour, flags, text);
}
