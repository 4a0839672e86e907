// The comment dialog.
#include "game/frontend/ingame/BetaCommentOverlay.h"

#include "engine/core/files/SettingsTable.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/HttpFormPost.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <cstdio>
#include <vector>

// Lets the player type a comment over the running game, then saves a screenshot and, when an
// upload address is set, posts it with the network log. Typed characters gather in text, and each
// change rebuilds the labels under textLines. Sending goes from tickContents to uploadComment,
// which takes the picture first and only then asks uploadServer for an address. The typed text is
// not a field of its own in the upload; the screenshot is what carries it.
ZEQ_REGISTER_CLASS_ID(BetaCommentOverlay, ContextGameMenu, 0x5ceee251);

namespace
{

const SettingRange ONLINE_SETTINGS[] = {
    textSetting(u"betaCommentServer", u""),
};

// The whole file, or nothing when it cannot be read or is larger than the limit (logged).
std::vector<uint8_t> readPart(const UString& path, int64_t limit)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(wideToUtf8(path).c_str(), "rb");
    if (!file) {
        ZEQ_LOG(u"Could not read %s.", path.c_str());
        return bytes;
    }
    if (std::fseek(file, 0, SEEK_END) == 0) {
        // The position at the end of the file is its size. A failing ftell gives -1, which passes
        // neither test below and leaves the result empty.
        const long size = std::ftell(file);
        if (size > limit) {
            // Shifting by 20 bits turns bytes into megabytes: 8388608 becomes 8.
            ZEQ_LOG(u"%s is larger than %d MB: sent empty.", path.c_str(), int(limit >> 20));
        } else if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(size_t(size));
            // Cut down to what was really read, so a short read leaves no tail of zeros.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::fclose(file);
    return bytes;
}

} // namespace

BetaCommentOverlay::BetaCommentOverlay()
{
    closeDelay = 0.1;
    escapePressed = false;
    const float dy = layoutShift();
    addChild(
        new MenuPanel(V3(0.0f, PANEL_Y + dy, 0.0f), false, u"Type in your comment here:", PANEL_WIDTH, PANEL_HEIGHT));
    // A holder just for the text labels, so they can be thrown away and rebuilt without touching
    // the panel or the buttons.
    textLines = new ZeqBase();
    addChild(textLines);
    sendButton = new MenuButton(V3(-BUTTON_X, BUTTON_Y + dy, 0.0f), u"Send comment", UString());
    addChild(sendButton);
    cancelButton = new MenuButton(V3(BUTTON_X, BUTTON_Y + dy, 0.0f), UString(u"\u0002 Cancel"), UString());
    addChild(cancelButton);
    // Shows the cursor before anything is typed. It needs textLines to exist.
    updateTextLines();
}

// The distance to move everything so that the panel's top stays below the margin. With a half
// height of 240, a margin of 10 and a panel top at 250, room is -20 and the dialog moves down by
// 20; with room to spare it stays put. Panel, buttons and text must all add the same shift.
float BetaCommentOverlay::layoutShift() const
{
    const float room = screenHeight() / 2.0f - TOP_MARGIN - (PANEL_Y + PANEL_HEIGHT / 2.0f);
    return room < 0.0f ? room : 0.0f;
}

// Accepts the space and ASCII from 0x21 to 0x7D, except the backquote 0x60. The tilde 0x7E,
// control characters and everything beyond ASCII are refused.
bool BetaCommentOverlay::isCommentCharacter(uint16_t c)
{
    return c == 0x20 || (c >= 0x21 && c <= 0x7D && c != 0x60);
}

// Wave 7 begins the name with W007. The name depends only on the wave, the product tag and the
// version, so two comments in the same wave share it.
UString BetaCommentOverlay::baseName(int32_t wave)
{
    return formatString(u"W%03d.%s.%s", int(wave), PRODUCT_TAG, GAME_VERSION);
}

// Gives an empty string without a configuration, without an address or with an address that is not
// https; the caller treats the three alike and sends nothing.
UString BetaCommentOverlay::uploadServer()
{
    if (!zeq || !zeq->pConfig) return UString();
    const UString server =
        SettingsReader(*zeq->pConfig, u"Online").readText(SettingsReader::row(ONLINE_SETTINGS, u"betaCommentServer"));
    if (server.empty()) return server;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It is case-sensitive: an address written with HTTPS in capitals is refused.
    if (server.rfind(u"https://", 0) != 0) {
        // The screenshot and the traffic log are never sent unprotected.
        ZEQ_LOG(u"The comment upload address is not an https address: nothing is sent.");
        return UString();
    }
    return server;
}

void BetaCommentOverlay::tickContents(double time, double dt)
{
    ContextGameMenu::tickContents(time, dt);
    if (sendButton->clicked) {
        sendButton->clicked = false;
        // True means only that the upload was started; its outcome is not awaited. The picture's
        // name is set in either case, and the message below needs it.
        const bool bSent = uploadComment();
        MyRootObject* root = MyRootObject::current();
        // The message goes to the game's controller because this dialog closes in the same tick.
        if (GameController* controller = root ? root->gameController : nullptr) {
            if (bSent)
                controller->local_setMessage(MESSENGER, 0, THANKS_DURATION, u"Thank you!");
            else
                controller->local_setMessage(
                    MESSENGER, 0, SAVED_DURATION,
                    formatString(u"Comment saved as %s (no upload address set)", screenshotName.c_str()));
        }
        bDone = true;
    }
    if (cancelButton->clicked) {
        cancelButton->clicked = false;
        bDone = true;
    }
    const uint16_t c = zeq && zeq->pZeqInput ? zeq->pZeqInput->lastChar : 0;
    // 8 is the backspace character. It is handled before the filter, which would refuse it.
    if (c == 8) {
        if (!text.empty()) {
            playOptionalSound(u"pop", 0.5f);
            text.pop_back();
            updateTextLines();
        }
    } else if (c != 0 && isCommentCharacter(c)) {
        playOptionalSound(u"pop");
        text.push_back(UChar(c));
        updateTextLines();
    }
}

// Wraps the whole text anew instead of patching the last line, since one character can move a word
// to another line. The underscore added at the end is the cursor and never becomes part of text.
// Without a font the old labels are gone and nothing replaces them.
void BetaCommentOverlay::updateTextLines()
{
    textLines->deleteChildren();
    FontQuad* font = global ? global->fontSmall : nullptr;
    if (!font) return;
    const int w = int(WRAP_FRACTION * screenWidth());
    TextParagraph paragraph(font, text + u"_", float(w), -1.0f, MARKUP_OUTSIDE);
    float y = FIRST_LINE_Y + layoutShift();
    for (auto* line = paragraph.firstLine(); line; line = static_cast<TextLine*>(line->next)) {
        // Each line starts at the left edge of the centred block and each segment where the last
        // one ended: with w = 500 and a first segment 60 wide, the labels stand at -250 and -190.
        float x = float(-(w / 2));
        for (auto* segment = line->firstSegment(); segment; segment = static_cast<TextSegment*>(segment->next)) {
            // Segments without a colour of their own carry a marker value, which is replaced by
            // white.
            const UColor colour = segment->colour == MARKUP_DEFAULT_COLOUR ? UColor(0xFFFFFFFFu) : segment->colour;
            auto* label = new TextLabel(V3(x, y, 0.0f), segment->text, font, colour);
            label->flags = 2;
            label->bShadow = false;
            textLines->addChild(label);
            x += segment->width;
        }
        y -= float(font->fontHeight);
    }
}

// The order sets the layers: the game at the back, the dialog over it and the pointer on top. The
// call goes to ContextMenu and so passes over the direct base class, ContextGameMenu.
void BetaCommentOverlay::renderContents()
{
    MyRootObject* root = MyRootObject::current();
    if (root && root->gameController) root->gameController->render();
    ContextMenu::renderContents();
    if (global && global->contextManager && global->contextManager->pointerLayer)
        global->contextManager->pointerLayer->renderEntry();
}

bool BetaCommentOverlay::uploadComment()
{
    MyRootObject* root = MyRootObject::current();
    const int32_t wave = root && root->gameController ? root->gameController->wave : 0;
    const UString base = baseName(wave);
    screenshotName = formatString(u"%s.betacomment.jpg", base.c_str());
    const UString trafficName = formatString(u"%s.net", base.c_str());
    const UString path = getUserDataFolder() + screenshotName;
    // Saved before the address is looked up, so the picture is kept on disk even when nothing is
    // sent.
    if (zeq && zeq->pZeqGraphics) zeq->pZeqGraphics->saveScreenshot(nullptr, path);

    const UString server = uploadServer();
    if (server.empty()) {
        ZEQ_LOG(u"Comment saved as %s; no upload address set.", screenshotName.c_str());
        return false;
    }
    // The log is complete once its recorder is gone; the session records no more traffic.
    if (NetRole* role = THEROLE) role->netRecorder.reset();
    // A part that cannot be read or is too large comes back empty, and the upload goes ahead
    // without its contents.
    const std::vector<uint8_t> screenshot = readPart(path, MAX_PART_BYTES);
    const std::vector<uint8_t> traffic = readPart(Global::getNetLogFilePath(), MAX_PART_BYTES);
    const uint32_t installationId = global ? global->configuration.installationId : 0;
    // Always eight hex digits: 0x1a2b becomes 00001a2b, and without the global object the id is
    // all zeros.
    const std::string id = wideToUtf8(formatString(u"%08x", unsigned(installationId)));

    // Kept in a member because the function returns as soon as the request has started.
    request = HttpFormPost::create(server, UPLOAD_PATH);
    request->caFile = caFile;
    request->addStandardFields();
    request->addField(id.data(), int32_t(id.size()), u"id", UString());
    // The size is narrowed to 32 bits, so MAX_PART_BYTES has to stay below 2 GB.
    request->addField(screenshot.data(), int32_t(screenshot.size()), u"screenshot", screenshotName);
    request->addField(traffic.data(), int32_t(traffic.size()), u"netTraffic", trafficName);
    // The certificate file and all fields have to be in place before this call.
    request->start();
    ZEQ_LOG(u"Uploading the comment %s.", screenshotName.c_str());
    return true;
}
