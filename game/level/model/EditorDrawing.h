// The small drawings of the level editor's view that every editor class uses: arrows, circles,
// crosses, gradient lines and labels, in world units of the current context. The label font is
// the editing view's; without an editing view labels are not drawn.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class EditorLevel;
class LevelEditing;
class Skin;

// The editing view, when a level is being edited; none in play.
LevelEditing* editingView();
// The level being edited, or none.
EditorLevel* editedLevel();

// A line from `from` to `to` (start colour, end colour when not 0) with an arrowhead at its
// midpoint pointing towards `to`.
void drawEditorArrow(const V3& from, const V3& to, uint32_t colour, uint32_t endColour = 0);
// The editor's circle image at `centre`, scaled to the radius.
void drawEditorCircle(const V3& centre, uint32_t colour, float radius);
// The editor's cross image at `position`.
void drawEditorCross(const V3& position, uint32_t colour);
// A 32-vertex strip from `from` to `to`, each vertex's colour interpolated channel by channel.
void drawEditorGradientLine(const V3& from, const V3& to, uint32_t colour, uint32_t endColour = 0);
// A label in the editing view's label font.
void drawEditorText(const V3& position, uint32_t colour, uint32_t flags, const UString& text);
// A skin drawn through a temporary placed object.
void drawEditorSprite(Skin* skin, const V3& position, uint32_t colour, float rotationZ = 0.0f, float scale = 1.0f);
// The editor's image of that name ("editor_symbols:2"), or none when not loaded.
Skin* editorImage(const UChar* name);
