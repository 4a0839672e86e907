// The engine object.
#include "engine/core/Zeq.h"

Zeq* zeq = nullptr;
