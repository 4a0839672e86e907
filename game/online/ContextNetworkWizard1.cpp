// The connection-test page of the online set-up wizard.
#include "game/online/ContextNetworkWizard1.h"

#include "engine/media/fonts/TextMarkup.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/system/HttpFormPost.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/Md5.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/shell/Global.h"

#include <cstring>

// Runs the connection test as a sequence of clicks on Next, advanced once per tick by
// tickContents. The first click may only leave full screen; the click that starts the test creates
// the request, and later ticks poll its state. A reply is either a block checked by MD5, which can
// set the master server and show a message, or plain text for the log. Once the test has ended,
// well or badly, Next closes the page and opens the frame rate test through its hook. The
// full-screen setting saved by the constructor is put back on the way out.
std::function<void()> ContextNetworkWizard1::openFrameRateTest;
std::function<void()> ContextNetworkWizard1::openHelp;

namespace
{

const SettingRange ONLINE_SETTINGS[] = {
    textSetting(u"netTestServer", ContextNetworkWizard1::DEFAULT_TEST_SERVER),
};

// A checkbox: a button whose click flips the bound value.
class WizardCheckbox : public MenuButton
{
public:
    WizardCheckbox(const V3& position, const UString& caption, const UString& hint, bool* value)
        : MenuButton(position, caption, hint), value(value), label(caption)
    {
        // The box keeps the pointer, not a copy, so the bound value must outlive it.
        refresh();
    }
    void onClick() override
    {
        MenuButton::onClick();
        *value = !*value;
        refresh();
    }
    // Rebuilt from label each time, because adding the mark to caption itself would pile up marks.
    void refresh() { caption = (*value ? UString(u"[x] ") : UString(u"[ ] ")) + label; }

    bool* value;
    UString label;
};

// One number of an address: digits only, within [0, maximum].
bool readNumber(const UString& text, size_t& at, uint32_t maximum, uint32_t& out)
{
    const size_t start = at;
    uint64_t value = 0;
    // Six digits are enough to exceed the largest maximum used, 65535, and cannot overflow value.
    // Leading zeros count: "007" gives 7, but in "0000001" the seventh digit is left over and
    // fails the caller's separator check.
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && at - start < 6) {
        value = value * 10 + uint64_t(text[at] - u'0');
        ++at;
    }
    if (at == start || value > maximum) return false;
    out = uint32_t(value);
    return true;
}

void applyConfiguration()
{
    if (global) global->applyConfiguration(-1, -1);
}

} // namespace

bool decodeTestReply(const uint8_t* bytes, int32_t length, MemoryBlock& payload)
{
    // The layout is a 4-byte marker, a 4-byte payload length, a 16-byte MD5 digest and the
    // payload. A reply of 29 bytes must therefore state a length of 5, and one of 24 bytes has an
    // empty payload. The payload argument is changed only on success.
    if (!bytes || length < 24) return false;
    uint32_t marker = 0, n = 0;
    std::memcpy(&marker, bytes, 4);
    std::memcpy(&n, bytes + 4, 4);
    if (marker != ContextNetworkWizard1::TestReplyMarker || n != uint32_t(length - 24)) return false;
    uint8_t digest[16];
    md5Digest(bytes + 24, long(n), digest);
    if (std::memcmp(digest, bytes + 8, 16) != 0) return false;
    payload.clear();
    payload.append(bytes + 24, int32_t(n));
    return true;
}

bool isPrintableReply(const uint8_t* bytes, int32_t length)
{
    // Only the first four bytes decide, so a text that begins with a line break is refused. An
    // empty reply would pass, which is why the caller tests the length first.
    for (int32_t i = 0; i < length && i < 4; ++i)
        if (bytes[i] < 0x20 || bytes[i] > 0x7F) return false;
    return true;
}

bool parseMasterServerAddress(const UString& text, SocketAddressIPv4& address)
{
    size_t at = 0;
    uint32_t octets[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!readNumber(text, at, 255, octets[i])) return false;
        // A dot must follow each of the first three numbers and a colon the fourth.
        if (at >= text.size() || text[at] != (i < 3 ? u'.' : u':')) return false;
        ++at;
    }
    uint32_t port = 0;
    if (!readNumber(text, at, 65535, port) || at != text.size() || port == 0) return false;
    const uint32_t host = (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
    if (host == 0) return false;
    address = NetAddress(host, uint16_t(port));
    return true;
}

UString ContextNetworkWizard1::testServer()
{
    if (!zeq || !zeq->pConfig) return DEFAULT_TEST_SERVER;
    return SettingsReader(*zeq->pConfig, u"Online").readText(SettingsReader::row(ONLINE_SETTINGS, u"netTestServer"));
}

ContextNetworkWizard1::ContextNetworkWizard1()
{
    // Saved before the test can change it; both the destructor and the final Next click restore
    // it.
    bSavedFullScreen = global && global->configuration.bFullScreen;
    bRunTestOnDesktop = !(global && global->configuration.bCountrySelected);
    bDeleteWhenDone = true;
    preHook = global ? global->background : nullptr;
    const float w = float(layoutHalfWidth);
    const float h = float(layoutHalfHeight);

    if (FontQuad* large = global ? global->fontLarge : nullptr) {
        auto* title = new TextLabel(V3(0.0f, h, 0.0f), menuText(STR_NETWORKWIZARD), large, 0xFFFFFFFFu);
        title->flags |= TEXT_CENTER_Y;
        addChild(title);
    }

    messageViewer = new MessageViewer;
    addChild(messageViewer);
    // The -1 stands for an empty line between the first two texts.
    for (int id : {int(STR_NETTESTINTRO1), -1, int(STR_NETTESTINTRO2), int(STR_NETTESTINTRO3), int(STR_NETTESTINTRO4)})
        messageViewer->addMessage(id < 0 ? UString() : menuText(id));
    centreMessages();

    cancelButton = new MenuBackButton(V3(80.0f - w, -h, 0.0f), menuText(STR_CANCEL), UString());
    cancelButton->setWidth(160);
    addItem(cancelButton);
    nextButton = new MenuButton(V3(w - 80.0f, -h, 0.0f), menuText(STR_NEXT), UString());
    nextButton->setWidth(160);
    addItem(nextButton);
    helpButton = new MenuButton(V3(0.0f, -h, 0.0f), menuText(STR_HELP), UString());
    helpButton->setWidth(160);
    addItem(helpButton);
    // Created at NEXT's centre and then moved, since the final place depends on its own width: a
    // frame 300 wide is centred at w - 150 and so ends at w, as NEXT does with 160 around w - 80.
    runOnDesktopBox = new WizardCheckbox(V3(w - 80.0f, 50.0f - h, 0.0f), menuText(STR_RUNTESTONDESKTOP),
                                         menuText(STR_RUNTESTONDESKTOPHINT), &bRunTestOnDesktop);
    // Its caption needs a button wider than NEXT below it: it ends where NEXT ends instead of
    // reaching past the screen's edge.
    runOnDesktopBox->setPosition(
        V3((w - runOnDesktopBox->frameWidth() / 2.0f) * menuLayout.mirrorSignF, 50.0f - h, 0.0f));
    runOnDesktopBox->highlightSprite.setPosition(runOnDesktopBox->position);
    addItem(runOnDesktopBox);
    // Outside full screen there is nothing to switch, so the box is not offered.
    if (!(global && global->configuration.bFullScreen)) setRunOnDesktop(false);
}

ContextNetworkWizard1::~ContextNetworkWizard1()
{
    // A running request lets go of itself when its worker ends.
    request.reset();
    // Covers leaving by Cancel as well, when the test may have left the game on the desktop.
    if (global) {
        global->configuration.bFullScreen = bSavedFullScreen;
        applyConfiguration();
    }
}

void ContextNetworkWizard1::centreMessages()
{
    // The log grows as the test reports: centred on its lines, it stays clear of the title above
    // and the buttons below, however many lines it holds.
    messageViewer->position = V3(0.0f, -0.5f * float(messageViewer->lines.size()) * messageViewer->lineSpacing, 0.0f);
}

void ContextNetworkWizard1::setRunOnDesktop(bool bShown)
{
    runOnDesktopBox->bHidden = !bShown;
    runOnDesktopBox->disabled = !bShown;
}

void ContextNetworkWizard1::tickContents(double time, double dt)
{
    ContextMenu::tickContents(time, dt);

    // The acquire load comes before any use of reply or errorText, so that what the worker wrote
    // before publishing its state can be read here.
    const int32_t outcome = request ? request->state.load(std::memory_order_acquire) : HttpFormPost::NOT_STARTED;
    if (outcome == HttpFormPost::DONE) {
        // Makes the outcome count once; otherwise every tick would add the messages again. The
        // request itself is kept, because its presence tells the Next handling below that the test
        // has run.
        request->state.store(HttpFormPost::NOT_STARTED, std::memory_order_relaxed);
        messageViewer->addMessage(menuText(STR_NETTESTSUCCESS));
        const auto* bytes = static_cast<const uint8_t*>(request->reply.data);
        const int32_t length = request->reply.size;
        uint32_t marker = 0;
        if (length >= 4) std::memcpy(&marker, bytes, 4);
        if (length >= 4 && marker == TestReplyMarker) {
            MemoryBlock payload;
            if (!decodeTestReply(bytes, length, payload)) {
                ZEQ_LOG(u"Could not decode reply!");
            } else {
                MemoryIniFile ini;
                ini.parse(payload);
                if (ini.hasKey(u"", u"masterServer") && global) {
                    SocketAddressIPv4 address;
                    const UString text = ini.getString(u"", u"masterServer");
                    if (parseMasterServerAddress(text, address)) {
                        global->configuration.masterServer = address;
                    } else {
                        ZEQ_LOG(u"Refused master server address '%s'.",
                                cutForLine(stripControlCharacters(text), 64).c_str());
                    }
                }
                // Received text is shown as it stands: it may carry no colour codes or controls.
                if (ini.hasKey(u"", u"message"))
                    messageViewer->addMessage(stripControlCharacters(ini.getString(u"", u"message")));
            }
        } else if (length > 0 && isPrintableReply(bytes, length)) {
            for (const UString& line : splitLines(request->reply.decodeText()))
                messageViewer->addMessage(stripControlCharacters(line));
        } else {
            ZEQ_LOG(u"Received unprintable reply!");
        }
        messageViewer->addMessage(menuText(STR_DONEDOT));
        // A reply that could not be used also lets the player go on.
        nextButton->disabled = false;
    } else if (outcome == HttpFormPost::FAILED) {
        request->state.store(HttpFormPost::NOT_STARTED, std::memory_order_relaxed);
        messageViewer->addMessage(request->errorText);
        messageViewer->addMessage(menuText(STR_CHECKCONNECTION));
        messageViewer->addMessage(menuText(STR_NETTESTFAIL1));
        nextButton->disabled = false;
    }

    const bool bNext = nextButton->clicked;
    nextButton->clicked = false;
    if (bNext && !request) {
        setRunOnDesktop(false);
        // Cleared at the start, so that an address from an earlier test does not survive one that
        // brings none.
        if (global) global->configuration.masterServer = SocketAddressIPv4();
        if (bRunTestOnDesktop && global && global->configuration.bFullScreen) {
            // This click only leaves full screen. No request exists yet, so the next click comes
            // back here and starts the test.
            global->configuration.bFullScreen = false;
            applyConfiguration();
        } else {
            // Stays disabled until an outcome arrives; with a request present, another click would
            // close the page in the middle of the test.
            nextButton->disabled = true;
            messageViewer->addMessage(menuText(STR_STARTINGDOTS));
            // Opened only while the request starts, so that a firewall asks about the game's port.
            delete NetConnection::open(NetAddress(0u, 23016));
            request = HttpFormPost::create(testServer(), TEST_PATH);
            request->addStandardFields();
            request->start();
        }
    } else if (bNext) {
        bDone = true;
        if (global) {
            // Restored before the hook runs, so that the frame rate test opens in the player's own
            // screen mode.
            global->configuration.bFullScreen = bSavedFullScreen;
            applyConfiguration();
        }
        if (openFrameRateTest) openFrameRateTest();
    }

    // Comes after the last place in this tick that can add a message.
    centreMessages();

    const bool bHelp = helpButton->clicked;
    helpButton->clicked = false;
    if (bHelp && openHelp) openHelp();
}
