// The progress bar.
#include "game/shell/ProgressBar.h"

#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <algorithm>

// Gives the fill its own quad, because setProgress rewrites that quad's texture coordinates while
// the set's skin must keep the full ones. An index out of range, or a fill skin that is not a
// Quad, leaves that part undrawn.
ProgressBar::ProgressBar(Texture* skinSet, int backgroundIndex, int fillIndex, bool bVertical)
    : skinSet(skinSet), fillIndex(fillIndex), bVertical(bVertical)
{
    const int count = skinSet ? int(skinSet->skins.size()) : 0;
    if (backgroundIndex >= 0 && backgroundIndex < count) setSkin(skinSet->skins[backgroundIndex]);
    if (fillIndex >= 0 && fillIndex < count) fillSource = dynamic_cast<Quad*>(skinSet->skins[fillIndex]);
    if (fillSource) {
        fillQuad = new Quad();
        fillQuad->texture = skinSet;
        fillQuad->uv = fillSource->uv;
        fillQuad->fitSizeToTexture();
        fillQuad->setOriginAnchor(bVertical ? 2 : 4);
        fill.setSkin(fillQuad);
        fill.bOwnsSkin = true;
        fill.setPosition(bVertical ? V3(0.0f, -fillSource->height / 2.0f, 0.0f)
                                   : V3(-fillSource->width / 2.0f, 0.0f, 0.0f));
    }
    setProgress(0.0f);
}

void ProgressBar::setProgress(float p)
{
    progress = std::clamp(p, 0.0f, 1.0f);
    if (!fillQuad) return;
    const Quad::UV& full = fillSource->uv;
    // Starts from the full coordinates, not the last cut, so repeated calls do not compound: with
    // uLeft 0.2, uRight 0.6 and progress 0.5, uRight becomes 0.4.
    Quad::UV cut = full;
    if (bVertical)
        cut.vTop = full.vBottom + (full.vTop - full.vBottom) * progress;
    else
        cut.uRight = full.uLeft + (full.uRight - full.uLeft) * progress;
    fillQuad->uv = cut;
    fillQuad->fitSizeToTexture();
    fillQuad->setOriginAnchor(bVertical ? 2 : 4);
    updateXform();
}

void ProgressBar::updateXform()
{
    Renderable::updateXform();
    // Passes the bar's placement on to the separate fill, after the base call has updated it.
    fill.setPostMatrix(xform);
}

void ProgressBar::render()
{
    if (bHidden) return;
    Renderable::render();
    if (!fillQuad) return;
    // Copied at each draw, so a colour change on the bar reaches the fill.
    fill.color = color;
    fill.render();
}
