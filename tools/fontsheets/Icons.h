// The symbol glyphs the fonts carry below the space, and the editor's marks of the tiny font,
// drawn with Cairo as white coverage in a square box. By code: 1 the selection mark, 2 quit,
// 3 to 6 the arrow keys (left, right, up, down), 7 and 8 the spinner arrows, 9 back, 10 next,
// 11 a bullet, 12 the medal, 13 and 14 the cleared and set flag (an open and a closed padlock),
// 15 the key, 16 fly mission. The tiny font's 1 and 2 are the two phases of the edit cursor.
// Editor marks from 0x80: group, sub-object, remote call, bit flags.
#pragma once

#include "GlyphSheet.h"

namespace fontsheets
{

constexpr int GUI_SYMBOL_COUNT = 17; // codes 0 (blank) to 16
constexpr int EDITOR_SYMBOL_COUNT = 4;

// The picture of GUI symbol `code` (1 to 16); `bTiny` gives the cursor phases for 1 and 2.
IconPainter guiSymbol(int code, bool bTiny);
// The picture of editor mark `index` (0 to 3, the codes 0x80 to 0x83).
IconPainter editorSymbol(int index);

} // namespace fontsheets
