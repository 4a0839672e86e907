// The cracking egg.
#include "game/effects/EggBreak.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Texture.h"

#include <algorithm>

// The first skin is shown at once; an empty sheet starts with a null skin.
EggBreak::EggBreak(float x, float y, float depth) : sheet(findEffectSkinSet(u"eggBreak"))
{
    rate = 0.75f + 0.75f * gameRandom.getF();
    V3 p(x, y, depth);
    setPlacement(sheet->skins.empty() ? nullptr : sheet->skins[0], &p, nullptr, nullptr, nullptr, nullptr);
}

void EggBreak::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    progress = static_cast<float>(static_cast<double>(progress) + static_cast<double>(rate) * dt);
    int count = static_cast<int>(sheet->skins.size());
    if (count > 0) {
        // With 9 skins and progress 0.6 this is 8 × 0.6 = 4.8, so skin 4. The clamp keeps an
        // overshooting last step on the final skin, which comes up only in the tick that ends the
        // effect.
        int frame = static_cast<int>(static_cast<float>(count - 1) * std::clamp(progress, 0.0f, 1.0f));
        setSkin(sheet->skins[static_cast<size_t>(frame)]);
    }
    if (progress >= 1.0f) bDead = true;
}
