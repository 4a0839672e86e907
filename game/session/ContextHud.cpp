// The in-game HUD's layout, its per-frame bookkeeping and its drawing. ContextHudPanels.cpp says
// where its panels stand and fades them over a ship.
#include "game/session/ContextHud.h"

#include "game/effects/BonusPopup.h"
#include "game/effects/MessageText.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameConfiguration.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

// Lays out the in-game HUD in its constructor, then each frame turns the local player's and the
// controller's numbers into bars, counters and text. The layout hangs on hudSide, which is -1 for
// the left and 1 for the right and mirrors positions, skins and alignment. tickContents updates
// values and panel opacities, and renderContents draws from them without advancing anything.
// Message lines stand apart: they are made on first use by showMessage, and tick and draw without
// a local player. On a server, or without a role, neither ticking nor drawing does anything.
ZEQ_REGISTER_CLASS_ID(ContextHud, Context, 0xeabb58a6);

namespace
{

// Colours are 0xAARRGGBB; the drawing code multiplies the alpha by a panel's opacity through
// faded().
constexpr UColor WHITE = 0xffffffffu;
constexpr UColor OVERHEATED = 0xff808080u;
constexpr UColor COUNTER_COLOUR = 0xc0ffffffu;
// The scoreboard's title and values, in the menus' caption blue at full strength: at half it
// hardly shows on the board.
constexpr UColor SCOREBOARD_TITLE = 0xff00a8f0u;
// A player's name on the scoreboard is the player's colour, lifted toward white where it is too
// dark to read on the board (its relative luminance at least this).
constexpr double NAME_LUMINANCE = 0.3;
constexpr UColor DEBUG_DIM = 0x80ffffffu;
constexpr float NAME_WIDTH = 128.0f;

// Returns -1 for a right-to-left language and 1 otherwise, also when no language is loaded.
// Multiplying an x by it mirrors the layout.
int32_t readingSign()
{
    return zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft != 0 ? -1 : 1;
}

GameConfiguration* configuration()
{
    return global ? &global->configuration : nullptr;
}

int32_t inputMode()
{
    return zeq && zeq->pZeqInput ? zeq->pZeqInput->inputMode : INPUT_MODE_NONE;
}

// The colour with its alpha times the opacity.
UColor faded(UColor c, float opacity)
{
    // Rounded to the nearest step: alpha 0xc0 at opacity 0.5 gives 96, and 0xff at 0.5 gives 127.5
    // and so 128. The clamp keeps the result within a byte.
    const float alpha = float(c >> 24) * std::clamp(opacity, 0.0f, 1.0f);
    return (UColor(static_cast<uint32_t>(alpha + 0.5f)) << 24) | (c & 0x00ffffffu);
}

// A skin drawn once at a place, through a renderable made for the call.
void drawSkin(const UString& name, const V3& at, const V3& scale = V3(1.0f, 1.0f, 1.0f), float opacity = 1.0f)
{
    Skin* skin = findOptionalSkin(name);
    // A missing skin simply draws nothing, so callers need not check.
    if (!skin) return;
    Renderable sprite;
    sprite.bSkipVisibility = true;
    sprite.color = faded(WHITE, opacity);
    // A copy, because setPlacement is handed its address and the parameter is const.
    V3 s = scale;
    sprite.setPlacement(skin, &at, nullptr, &s, nullptr, nullptr);
    sprite.render();
    // The skin comes from the resource lookup and is not this sprite's, so it is detached before
    // the sprite is destroyed.
    sprite.setSkin(nullptr);
}

// Per-channel blend of two colours.
UColor blend(UColor a, UColor b, double t)
{
    // Runs over all four bytes, alpha included. Working in doubles lets a channel fall as well as
    // rise: from 0x40 to 0xff at t 0.5 it is 64 + 191 * 0.5 = 159.5, cut to 159.
    t = std::clamp(t, 0.0, 1.0);
    UColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = double((a >> shift) & 0xffu), cb = double((b >> shift) & 0xffu);
        out |= UColor(static_cast<uint32_t>(ca + (cb - ca) * t) & 0xffu) << shift;
    }
    return out;
}

// Relative luminance (0 to 1) of a colour, as the accessibility guidelines define it.
double luminanceOf(UColor c)
{
    // Masks to the low byte itself, so the shifted colours may be passed with higher channels
    // still in them; alpha has no influence.
    auto linear = [](uint32_t v) {
        const double s = double(v & 0xffu) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c >> 16) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c);
}

// The colour, opaque, mixed with white in tenths until it is light enough for a name.
UColor nameColourOf(UColor c)
{
    // Opaque before mixing, so the blend with white leaves the alpha at 0xff.
    const UColor opaque = c | 0xff000000u;
    // Takes the first mix that is light enough, so a light colour comes back unchanged at zero
    // tenths. Pure blue has a luminance of 0.07 and passes at six tenths, as 0xff9999ff.
    for (int tenths = 0; tenths < 10; ++tenths) {
        const UColor mixed = blend(opaque, WHITE, tenths / 10.0);
        if (luminanceOf(mixed) >= NAME_LUMINANCE) return mixed;
    }
    return WHITE;
}

// The name cut to what fits in the width, with "..." when cut.
UString fitName(FontQuad& font, const UString& name)
{
    // Measured with the flag drawScoreboard also draws names with; different flags could give a
    // width that does not match the picture.
    const TextAlignFlags flags = TEXT_USE_GDI;
    if (font.measureText(false, nullptr, flags, name).width <= NAME_WIDTH) return name;
    UString cut = name;
    // Each try includes the dots, so the finished text fits as a whole. If no letter fits, only
    // the dots are left.
    while (!cut.empty() && font.measureText(false, nullptr, flags, cut + u"...").width > NAME_WIDTH)
        cut.pop_back();
    return cut + u"...";
}

} // namespace

ContextHud::ContextHud() : destructionLabel(V3(), UString(), global ? global->fontSmall : nullptr, WHITE)
{
    // The world is drawn below; the HUD keeps what is there.
    clearColour = 0;
    // The layout is computed once from the size at construction, with the origin in the middle of
    // the screen and y pointing up.
    const int32_t w = screenWidth(), h = screenHeight();
    NetRole* role = THEROLE;
    const int32_t gameType = role ? role->gameType : NetRole::GAME_LOCAL;
    GameConfiguration* config = configuration();
    const int32_t firing = config ? config->firingMethod : 0;

    // The sides are settled in turn: the second local client takes the right, a right-to-left
    // language mirrors that, and the firing method may swap it once more.
    hudSide = role && role->bSecondaryClient ? 1 : -1;
    hudSide *= readingSign();
    // The firing method that swaps the sides is 2 in a two-player local game and 1 in the others.
    if (gameType == NetRole::GAME_LOCAL2 ? firing == 2 : firing == 1) hudSide = -hudSide;

    const int32_t m = gameType == NetRole::GAME_LOCAL2 ? 60 : 30;
    // The buttons stand opposite the HUD's side. For 800 x 480 with hudSide -1 and a margin of 30
    // they are at (200, 210), (370, 210) and (370, -210).
    touchAnchors[0] = V3(float(-(w / 4) * hudSide), float(h / 2 - m), 0.0f);
    touchAnchors[1] = V3(float((30 - w / 2) * hudSide), float(h / 2 - m), 0.0f);
    touchAnchors[2] = V3(float((30 - w / 2) * hudSide), float(m - h / 2), 0.0f);

    Texture* heat = findOptionalTexture(u"hudHeat");
    // The pictures are used as they are on the left, where the x scale is 1, and flipped on the
    // right, where it is -1.
    const V3 mirrored(float(-hudSide), 1.0f, 1.0f);
    const V3 heatAt(float((w * hudSide) / 2) - HEAT_MIDDLE * float(hudSide), float(h / 2 - 16), 0.0f);
    for (int32_t i = 0; i < HEAT_SEGMENTS; ++i) {
        // The segments share one texture and one position; the index picks the part each shows.
        heatSegments[i] = new ProgressBar(heat, -1, i, false);
        heatSegments[i]->bSkipVisibility = true;
        heatSegments[i]->setPlacement(heatSegments[i]->pSkin, &heatAt, nullptr, &mirrored, nullptr, nullptr);
    }
    progressBar = new ProgressBar(findOptionalTexture(u"percentageBar"), 0, 1, false);
    progressBar->bSkipVisibility = true;
    progressBar->setPosition(V3(GAUGE_BAR_X, float(-(h / 2)) + GAUGE_Y, 0.0f));
    destructionBar = new ProgressBar(findOptionalTexture(u"hudDestruction"), 0, 1, true);
    destructionBar->bSkipVisibility = true;
    const V3 barAt(float((w / 2 - 10) * hudSide), 0.0f, 0.0f);
    destructionBar->setPlacement(destructionBar->pSkin, &barAt, nullptr, &mirrored, nullptr, nullptr);

    destructionLabel.bShadow = false;
    destructionLabel.bDeleteWhenExpired = false;
    // Chosen so that the text runs from the bar toward the middle of the screen on either side.
    destructionLabel.flags = hudSide < 0 ? 0x12 : 0x18;
    touchMarker.bSkipVisibility = true;
    touchMarker.setSkin(findOptionalSkin(u"crosshair:0"));
    touchMarker.color = 0x8080ff00u;

    // The board's rounded rim keeps its size whatever the panel's: a nine-patch of its picture.
    Texture* board = findOptionalTexture(u"gui-game-scoreboard");
    // Null when the texture is missing, has no skins or does not start with a Quad; the
    // scoreboard's text is then drawn without a panel.
    auto* boardQuad = board && !board->skins.empty() ? dynamic_cast<Quad*>(board->skins[0]) : nullptr;
    if (boardQuad) {
        scoreboardPanel = new NinePatchQuad(boardQuad);
        scoreboardPanel->setInsets(12, 12, 12, 12);
        scoreboardSprite.bSkipVisibility = true;
        scoreboardSprite.setSkin(scoreboardPanel);
        // The sprite owns the nine-patch, so the destructor must not delete scoreboardPanel as
        // well.
        scoreboardSprite.bOwnsSkin = true;
    }
}

// Deletes the bars and message lines by hand because they are held by pointer and are not children
// of the HUD. A message line never used is null, which delete accepts.
ContextHud::~ContextHud()
{
    for (ProgressBar*& bar : heatSegments)
        delete bar;
    delete progressBar;
    delete destructionBar;
    for (MessageText*& line : messageLines)
        delete line;
    // The marker's skin belongs to the resources, so it is let go rather than taken down with the
    // marker.
    touchMarker.setSkin(nullptr);
}

GameController* ContextHud::controller() const
{
    return dynamic_cast<GameController*>(getParent());
}

int32_t ContextHud::screenWidth()
{
    return zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenWidth : Context::SCREEN_WIDTH;
}

int32_t ContextHud::screenHeight()
{
    return zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : 480;
}

// Null without the global object, so callers check before drawing. Any size other than 0 and 1
// means the large font.
FontQuad* ContextHud::font(int32_t size)
{
    if (!global) return nullptr;
    switch (size) {
    case 0:
        return global->fontSmall;
    case 1:
        return global->fontMedium;
    default:
        return global->fontLarge;
    }
}

// A true result also proves that THEROLE is set, which the drawing code relies on when it reads
// the role without a check.
bool ContextHud::runsHere() const
{
    NetRole* role = THEROLE;
    return role && !role->isServer();
}

// Repeated every tick, and before the player is looked up, so a controller gets these as soon as
// it is the parent. touchButtons must have room for all the touch anchors.
void ContextHud::hookController()
{
    GameController* gc = controller();
    if (!gc) return;
    // The player record appends its bonus popups here, on the side the score corner is on.
    gc->hudBonusList.set(&bonusList);
    gc->hudSide = hudSide;
    std::copy(std::begin(touchAnchors), std::end(touchAnchors), gc->touchButtons);
}

int32_t ContextHud::shownScore(int32_t score) const
{
    // The counter aims 3 above the score and is capped here, so the true score shows without
    // waiting for the end of the easing. For a score of 1000, a counter at 998.7 shows 998 and one
    // at 1001.2 shows 1000. A score that drops shows at once.
    return std::min(static_cast<int32_t>(scoreCounter.value), score);
}

void ContextHud::tickContents(double time, double dt)
{
    if (!runsHere()) return;
    Context::tickContents(time, dt);
    hookController();
    // The controller's lines run before the player has joined too.
    for (MessageText* line : messageLines)
        if (line) line->tick(time, dt);
    MyRootObject* root = MyRootObject::current();
    PlayerInfo* player = root ? root->findLocalPlayerInfo() : nullptr;
    if (!player) return;

    // With touch input the marker shows where the player is headed, not where the pointer is now.
    const V3 pointer = inputMode() == INPUT_MODE_TOUCH ? player->pointerTarget : player->pointerPosition;
    touchMarker.position = pointer;
    touchMarker.updateXform();

    // Changes every 3 s through score, lives and ping: at 7.5 s, 7.5 / 3 is cut to 2, the ping
    // column.
    scoreboardColumn = static_cast<int32_t>(time / 3.0) % 3;
    tickBonusList(time, dt);
    tickPanelFades(dt);

    const int32_t score = player->score.get();
    // Starts a new move only when the target changes, since restarting it each frame would disturb
    // the easing.
    if (float(score + 3) != scoreCounter.to) scoreCounter.moveTo(float(score + 3), 0.0f);
    scoreCounter.tick(time, dt);

    tickHeat(*player);
    GameController* gc = controller();
    if (gc && gc->hasUnlockable(DESTRUCTION_METER)) tickDestruction(*player, time, dt);
    if (gc) {
        // The wave's destruction is counted up as enemies appear and down as they take damage.
        const int64_t total = gc->waveStatistics.destructionRemaining.get();
        const int64_t dealt = gc->waveStatistics.destructionCounter.get();
        if (total > 0) progressBar->setProgress(float(double(std::max<int64_t>(total - dealt, 0)) / double(total)));
    }
}

// Stacks the popups downward from 50 below the top edge and scrolls the stack up once the first
// has stood for over a second. Only the first SHOWN_POPUPS are ticked; later ones wait their turn.
void ContextHud::tickBonusList(double time, double dt)
{
    const float x = float((screenWidth() * hudSide) / 2);
    float y = float(screenHeight() / 2 + static_cast<int32_t>(listScroll) - 50);
    int32_t n = 0;
    for (ZeqBase* c = bonusList.getFirstChild(); c && n < SHOWN_POPUPS; c = static_cast<ZeqBase*>(c->next), ++n) {
        if (auto* popup = dynamic_cast<BonusPopup*>(c)) popup->target = V3(x, y, 0.0f);
        c->tick(time, dt);
        y -= POPUP_SPACING;
    }
    ZeqBase* first = bonusList.getFirstChild();
    if (first && first->timeInState > 1.0) {
        // Scrolls 30 units a second.
        listScroll = float(double(listScroll) + dt * 30.0);
        if (listScroll > POPUP_SPACING) {
            // The next popup has by now risen one full spacing, to about where the first one
            // began, so resetting the scroll as the first goes makes no visible jump.
            listScroll = 0.0f;
            delete first;
        }
    }
}

void ContextHud::tickHeat(PlayerInfo& player)
{
    auto* ship = dynamic_cast<PlayerObject*>(player.ship.get());
    // Without a ship the coolant counts as full, so the meter shows no heat.
    const float coolant = ship ? ship->getCoolant() : 1.0f;
    const float heat = 1.0f - coolant;
    const UColor colour = ship && ship->isOverheated() ? OVERHEATED : WHITE;
    for (int32_t i = 0; i < HEAT_SEGMENTS; ++i) {
        // Each segment covers its own stretch of the heat range. One that started at 0.5 and
        // spanned 0.25 would be 0.4 full at heat 0.6; stretches not yet reached give a negative
        // progress and passed ones more than 1.
        heatSegments[i]->setProgress((heat - HEAT_START[i]) / HEAT_SPAN[i]);
        heatSegments[i]->color = colour;
    }
    // Two thresholds keep the beep from repeating: it sounds once below BEEP_COOLANT and is armed
    // again only when the coolant has climbed above REARM_COOLANT.
    if (coolant > REARM_COOLANT) overheatBeepArmed = true;
    if (coolant < BEEP_COOLANT && overheatBeepArmed) {
        playSoundWithVolume(dynamic_cast<Sound*>(findOptionalResource(u"overheatBeep")), 1.0f);
        overheatBeepArmed = false;
    }
}

void ContextHud::tickDestruction(PlayerInfo& player, double time, double dt)
{
    if (player.damageDealt > 0) {
        damageSamples.addChild(new DamageSample(float(player.damageDealt), time));
        // Taking the damage empties the player's tally, so each point enters exactly one sample.
        player.damageDealt = 0;
    }
    double sum = 0.0;
    for (ZeqBase* c = damageSamples.getFirstChild(); c;) {
        auto* sample = static_cast<DamageSample*>(c);
        // Moves on before the sample may be deleted, because its next pointer dies with it.
        c = static_cast<ZeqBase*>(c->next);
        if (sample->time < time - 0.25)
            delete sample;
        else
            sum += sample->amount;
    }
    // The samples cover the last quarter second, so four times their sum is the damage per second:
    // 50 and 25 make 300.
    damageRate = 4.0 * sum;
    destructionLevel.tick(time, dt);
    const double level = std::min(damageRate / FULL_DAMAGE_RATE + RESTING_LEVEL, 1.0);
    // The level jumps up at once with the damage but sinks gradually, because a lower reading is
    // ignored while the easing toward 0 goes on. Without damage it is still lifted back to
    // RESTING_LEVEL whenever it sinks below it.
    if (level > double(destructionLevel.value)) {
        destructionLevel.setValue(float(level));
        destructionLevel.moveTo(0.0f, 0.0f);
    }
    destructionBar->setProgress(destructionLevel.value);

    // Cleared first, so no number is shown while no recent damage counts. The extra character
    // stands on the side of the number nearest the bar.
    destructionLabel.text.clear();
    if (damageRate > 0.0)
        destructionLabel.text =
            hudSide < 0 ? formatString(u"\x0004%d", int(damageRate)) : formatString(u"%d\x0003", int(damageRate));
    const double shown = destructionLevel.value;
    // Goes from a dark blue to bright cyan as the level rises.
    destructionLabel.color = blend(0xff004080u, 0xff00ffffu, shown);
    const float barHeight = destructionBar->pSkin ? destructionBar->pSkin->height : 0.0f;
    const V3 bar = destructionBar->position;
    // The label rides along the bar, one unit in from its middle line. For a bar 200 high, level
    // 0.5 puts it at the centre and 0.75 at 50 above; a full level stops at 90, not 100, to stay
    // short of the end.
    destructionLabel.setPosition(
        V3(bar.x - float(hudSide), bar.y + barHeight * std::clamp(float(shown) - 0.5f, -0.5f, 0.45f), bar.z));
}

void ContextHud::renderContents()
{
    if (!runsHere()) return;
    Context::renderContents();
    MyRootObject* root = MyRootObject::current();
    PlayerInfo* player = root ? root->findLocalPlayerInfo() : nullptr;
    if (player) renderPlayerParts(*player);
    // The second local player's half shows the first one's lines already.
    if (!THEROLE->bSecondaryClient)
        for (MessageText* line : messageLines)
            if (line) line->render();
}

void ContextHud::renderPlayerParts(PlayerInfo& player_)
{
    PlayerInfo* player = &player_;
    NetRole* role = THEROLE;
    GameController* gc = controller();

    for (ZeqBase* c = bonusList.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (c->timeInState != 0.0) c->render();
    drawScoreCorner(*player);
    for (ProgressBar* segment : heatSegments) {
        // The unfaded colour is put back after drawing; otherwise a second draw before the next
        // tick would fade it twice.
        const UColor kept = segment->color;
        segment->color = faded(kept, panelOpacity[PANEL_SCORE]);
        segment->render();
        segment->color = kept;
    }
    if (gc && gc->hasUnlockable(DESTRUCTION_METER)) {
        const float opacity = panelOpacity[PANEL_DESTRUCTION];
        destructionBar->color = faded(WHITE, opacity);
        destructionBar->render();
        const UColor kept = destructionLabel.color;
        destructionLabel.color = faded(kept, opacity);
        destructionLabel.render();
        destructionLabel.color = kept;
    }
    // Must agree with the test in lowestClearY, which keeps text clear of the gauge.
    if (!role->bSecondaryClient && gc && gc->isDestructionMeterVisible()) drawProgressGauge();
    drawCounterCorner(*player);
    // The scoreboard is for network games only; both local game types leave it out.
    if (role->gameType != NetRole::GAME_LOCAL && role->gameType != NetRole::GAME_LOCAL2) drawScoreboard();
    drawTouchButtons(*player);
    GameConfiguration* config = configuration();
    if (player->bPointerControl && config && config->controlMethod == 0 && inputMode() == INPUT_MODE_TOUCH)
        touchMarker.render();
    if (zeq && (uint32_t(zeq->debugLevel) & DEBUG_COUNTERS)) drawDebugLines();
}

V3 ContextHud::scoreCorner(int32_t side)
{
    return V3(float((screenWidth() * side) / 2), float(screenHeight() / 2), 0.0f);
}

// The skin's anchor lies 66 beyond the screen edge: at a width of 800 that is x -466 or 466.
V3 ContextHud::counterCorner(int32_t side)
{
    return V3(float((screenWidth() / 2 + 66) * side), float(-(screenHeight() / 2)), 0.0f);
}

V3 ContextHud::gaugePlate()
{
    // The plate's centre, half its height above the screen's bottom, so that its lower edge meets
    // the screen's.
    return V3(0.0f, float(-(screenHeight() / 2)) + GAUGE_PLATE_HEIGHT / 2.0f, 0.0f);
}

FloatRect ContextHud::scoreboardBox(int32_t players)
{
    const float s = float(readingSign());
    const float top = float(screenHeight() / 2) - SCOREBOARD_MARGIN;
    // One row more than there are players, for the title. Since y points up, bottom is the smaller
    // number.
    const float bottom = top - SCOREBOARD_TOP_GAP - SCOREBOARD_ROW * float(players + 1) - SCOREBOARD_BOTTOM_GAP;
    const float end = (float(screenWidth() / 2) - SCOREBOARD_MARGIN) * s;
    const float start = end - SCOREBOARD_WIDTH * s;
    // For a right-to-left language end lies left of start, so the two are sorted to keep left
    // below right.
    return FloatRect{std::min(start, end), top, std::max(start, end), bottom};
}

void ContextHud::drawScoreCorner(const PlayerInfo& player)
{
    const V3 corner = scoreCorner(hudSide);
    const float opacity = panelOpacity[PANEL_SCORE];
    drawSkin(u"hud:0", corner, V3(float(-hudSide), 1.0f, 1.0f), opacity);
    // Anchored at the inner end and aligned back toward the screen edge, so that end stays put
    // while the score gains digits.
    if (FontQuad* f = font(1))
        f->drawText(V3(corner.x - SCORE_END * float(hudSide), corner.y - 16.0f, corner.z), faded(WHITE, opacity),
                    hudSide == -1 ? 0x18 : 0x12, formatThousands(shownScore(player.score.get())));
}

void ContextHud::drawProgressGauge()
{
    const float bottom = float(-(screenHeight() / 2));
    const float opacity = panelOpacity[PANEL_GAUGE];
    drawSkin(u"hud:4", gaugePlate(), V3(1.0f, 1.0f, 1.0f), opacity);
    progressBar->color = faded(WHITE, opacity);
    progressBar->render();
    // The percentage is left out at exactly nothing; a progress of 0.75 reads 75.00%.
    if (progressBar->progress > 0.0f)
        if (FontQuad* f = font(1))
            f->drawText(V3(GAUGE_TEXT_X, bottom + GAUGE_Y, 0.0f), faded(WHITE, opacity), 0x12,
                        formatString(u"%.2lf%%", double(progressBar->progress) * 100.0));
}

void ContextHud::drawCounterCorner(PlayerInfo& player)
{
    const V3 corner = counterCorner(hudSide);
    const float opacity = panelOpacity[PANEL_COUNTERS];
    // Each side has a skin of its own here, drawn unflipped, unlike the score corner.
    drawSkin(hudSide == -1 ? u"hud:1" : u"hud:2", corner, V3(1.0f, 1.0f, 1.0f), opacity);
    FontQuad* f = font(0);
    GameController* gc = controller();
    if (!f) return;
    // The offsets fit the two skins: at a width of 800 the first number stands at x -374 on the
    // left or 262 on the right, with the others 40 apart.
    const float x0 = corner.x + (hudSide == -1 ? 92.0f : -204.0f);
    const float y0 = corner.y + 14.0f;
    const int32_t values[4] = {player.lives.get(), player.missiles.get(), gc ? gc->shipWeaponPower(&player) : 0,
                               player.foodCounter.get()};
    for (int32_t i = 0; i < 4; ++i)
        f->drawText(V3(x0 + 40.0f * float(i), y0, 0.0f), faded(COUNTER_COLOUR, opacity), 0x12,
                    formatString(u"%d", values[i]));
}

void ContextHud::drawScoreboard()
{
    MyRootObject* root = MyRootObject::current();
    FontQuad* f = font(0);
    if (!root || !f) return;
    const float s = float(readingSign());
    const float opacity = panelOpacity[PANEL_SCOREBOARD];
    // Sized anew at each draw, so the board grows and shrinks with the number of players.
    const FloatRect box = scoreboardBox(root->countPlayers());
    if (scoreboardPanel) {
        const float width = box.right - box.left, height = box.top - box.bottom;
        // Resizes the nine-patch only when the box has changed.
        if (scoreboardPanel->width != width || scoreboardPanel->height != height)
            scoreboardPanel->setSize(width, height);
        scoreboardSprite.color = faded(WHITE, opacity);
        scoreboardSprite.setPosition(V3((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f, 0.0f));
        scoreboardSprite.render();
    }
    // Names from the reading start, values to the reading end, inside the panel.
    const float x = (s > 0 ? box.right : box.left) - SCOREBOARD_PADDING * s;
    const float nameX = (s > 0 ? box.left : box.right) + SCOREBOARD_PADDING * s;
    float y = box.top - SCOREBOARD_TOP_GAP;
    // Swapping the two alignments mirrors the text in a right-to-left language, just as s mirrors
    // the positions.
    const int32_t start = s > 0 ? 2 : 8, end = s > 0 ? 8 : 2;
    static const int32_t titles[3] = {STR_SCORE, STR_LIVES, STR_PING};
    const UChar* title = zeq && zeq->pLanguage ? zeq->pLanguage->getString(titles[scoreboardColumn]) : nullptr;
    f->drawText(V3(nameX, y, 0.0f), faded(SCOREBOARD_TITLE, opacity), start, title ? UString(title) : UString());
    root->forEachPlayer([&](PlayerInfo* p) {
        // Steps down before drawing, which leaves the first row to the title.
        y -= SCOREBOARD_ROW;
        // A colour key of 0 means that no colour is set, and the name is then white.
        const UColor colour = p->colourKey != 0 ? UColor(p->colourKey) : WHITE;
        f->drawText(V3(nameX, y, 0.0f), faded(nameColourOf(colour), opacity), start | TEXT_USE_GDI,
                    fitName(*f, p->name));
        UString value;
        switch (scoreboardColumn) {
        case 0:
            value = formatThousands(p->score.get());
            break;
        case 1:
            value = formatString(u"%d", p->lives.get());
            break;
        default:
            // The ping is held in seconds: 0.125 reads 125ms.
            value = formatString(u"%dms", int(p->ping * 1000.0f));
        }
        f->drawText(V3(x, y, 0.0f), faded(SCOREBOARD_TITLE, opacity), end, value);
    });
}

void ContextHud::drawTouchButtons(const PlayerInfo& player)
{
    // Touch input only. The second button needs at least one missile, and the third appears for
    // firing methods 1 and 2.
    if (inputMode() != INPUT_MODE_TOUCH) return;
    GameConfiguration* config = configuration();
    const int32_t firing = config ? config->firingMethod : 0;
    drawSkin(u"hud-touchscreen:1", touchAnchors[0]);
    if (player.missiles.get() >= 1) drawSkin(u"hud-touchscreen:3", touchAnchors[1]);
    if (firing == 1 || firing == 2) drawSkin(u"hud-touchscreen:4", touchAnchors[2]);
}

void ContextHud::drawDebugLines()
{
    GameController* gc = controller();
    FontQuad* f = font(0);
    if (!gc || !f) return;
    const float top = float(screenHeight() / 2);
    const UString lines[6] = {formatString(u"planet %d (%.2lf%%)", gc->planet, double(gc->planetProgress) * 100.0),
                              formatString(u"wave %d (%.2lf%%)", gc->wave, double(gc->waveProgress) * 100.0),
                              formatString(u"waveInPlanet %d-%d", gc->planet, gc->waveInPlanet),
                              formatString(u"primaryEnemies %d", gc->primaryEnemyCount),
                              formatString(u"secondaryEnemies %d", gc->secondaryEnemyCount),
                              formatString(u"enemyTargetAreas %d", gc->enemyCircles.countChildren())};
    for (int32_t i = 0; i < 6; ++i)
        f->drawText(V3(0.0f, top - 10.0f - 20.0f * float(i), 0.0f), i < 3 ? WHITE : DEBUG_DIM, 4, lines[i]);
}

// Makes the line on first use and returns the same object afterwards. Null for a number outside 0
// to 3 or while there is no font; nothing is stored then, so a later call tries again.
MessageText* ContextHud::messageLine(int32_t line)
{
    if (line < 0 || line >= 4) return nullptr;
    if (messageLines[line]) return messageLines[line];
    // Font, position, letter mode, alignment and wrap width of the three title lines and the tips.
    struct Plan {
        int32_t size;
        float y;
        bool bPerLetter;
        int32_t align;
        float narrower;
    };
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    const Plan plans[4] = {
        {1, 105.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {2, 50.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {1, 10.0f, true, MessageText::CENTRE_X | MessageText::CENTRE_Y, 0.0f},
        {0, static_cast<float>(-(h / 2)), false, MessageText::CENTRE_X | MessageText::BOTTOM_Y, 400.0f}};
    const Plan& plan = plans[line];
    FontQuad* f = font(plan.size);
    if (!f) return nullptr;
    // Not children: the HUD ticks and draws them last, in messenger order.
    auto* text = new MessageText(f, 0.0f, plan.y, 0.0f, plan.bPerLetter, plan.align);
    text->maxWidth = static_cast<float>(w) - plan.narrower;
    // The HUD keeps the pointer until its own destruction, so a line must outlast its text.
    text->removeWhenEmpty = false;
    messageLines[line] = text;
    return text;
}

void ContextHud::showMessage(int32_t line, const UString& text, double duration)
{
    MessageText* message = messageLine(line);
    if (!message) return;
    // A tip given while the progress gauge shows stands above the gauge's plate.
    if (line == 3) message->y = lowestClearY();
    // Set after the position, so the tip is laid out where it will stand.
    message->setText(text, duration);
}

float ContextHud::lowestClearYAboveTip() const
{
    const MessageText* tip = messageLines[3];
    // A tip with no children shows no text and takes no room; otherwise the result is the higher
    // of its top and the gauge's.
    return tip && tip->getFirstChild() ? std::max(lowestClearY(), tip->shownTop) : lowestClearY();
}

float ContextHud::lowestClearY() const
{
    GameController* gc = controller();
    // The second local client never draws the gauge, so its text may go right down to the edge.
    const bool bGauge = gc && gc->isDestructionMeterVisible() && !(THEROLE && THEROLE->bSecondaryClient);
    return float(-(screenHeight() / 2)) + (bGauge ? GAUGE_PLATE_HEIGHT : 0.0f);
}
