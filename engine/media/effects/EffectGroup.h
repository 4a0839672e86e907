// The holder of a spawned effect's pieces: a plain object whose children are the pieces. It ticks
// and draws them as any object does and removes itself once the last piece is gone. Also the
// lookups of the stock effects' images, which the loader registers by name.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

class Skin;
class Texture;

class EffectGroup : public ZeqBase
{
public:
    EffectGroup() = default;

    // The state time and every piece; then dead once no live piece is left, so that the parent
    // destroys the group (and with it any piece that is still there).
    void tick(double time, double dt) override;
};

// True when the object has a child that is not dead.
bool hasLiveChild(const ZeqBase* object);

// A registered skin ("spark:0") or texture whose skins are a flip-book ("explosion"). A missing
// name is the resource manager's fatal error: the stock images are part of every build.
Skin* findEffectSkin(const UString& name);
Texture* findEffectSkinSet(const UString& name);
