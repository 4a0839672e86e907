// What the level file's check asks of its curves: lists that hold only their records, segments
// with both vertices (errors), and, as warnings, what the game works round at play time: a curve
// family without both curves or with curves of unequal vertex counts, a curve of fewer than two
// vertices that a placement flies, a skin's strip column count it does not take.
#pragma once

#include "engine/core/text/UString.h"

#include <vector>

class ZeqBase;

void checkCurves(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors, std::vector<UString>* warnings);
