// Scenery's registration under its class id; it adds nothing to its record.
#include "game/level/model/Scenery.h"

#include "engine/core/object/RuntimeClassManager.h"

ZEQ_REGISTER_CLASS_ID(Scenery, A99Object, 0xa6361220);
