// The first page of the online set-up wizard: it tests the player's connection with a request to
// our web server, which answers with the master server's address (and perhaps a message for the
// player), stores that address in the configuration and leads on to the frame-rate test.
//
// The reply is either structured or plain printable text shown line by line:
//   offset  size  field
//   0       4     marker 04 03 02 01
//   4       4     payload length n (u32, little-endian) = reply length - 24
//   8       16    MD5 of the payload
//   24      n     INI text: "masterServer=a.b.c.d:port" and "message=..." before any section
// The address is taken only when it is a plain IPv4 address with a port of 1 to 65535 and is not
// 0.0.0.0; the message is shown as literal text.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/stream/Packet.h"
#include "game/frontend/gui/ContextMenu.h"

#include <cstdint>
#include <functional>
#include <memory>

class HttpFormPost;
class MenuButton;
class MessageViewer;

class ContextNetworkWizard1 : public ContextMenu
{
public:
    static constexpr uint32_t TestReplyMarker = 0x01020304u;
    // Where the test goes: our web server (the setting "netTestServer" of the section "Online",
    // "https://" for a certificate-checked connection) and this path.
    static constexpr const UChar* TEST_PATH = u"/kz4/nettest.php";
    static constexpr const UChar* DEFAULT_TEST_SERVER = u"https://kz5.velmoran.net";

    ContextNetworkWizard1();
    ~ContextNetworkWizard1() override;

    void tickContents(double time, double dt) override;

    // The web server of the test, from the settings.
    static UString testServer();

    // The next wizard page and the help screen belong to the front end; without them NEXT after
    // the test only closes the page and HELP does nothing.
    static std::function<void()> openFrameRateTest;
    static std::function<void()> openHelp;

    MessageViewer* messageViewer = nullptr;
    std::shared_ptr<HttpFormPost> request;
    MenuButton* nextButton = nullptr;
    MenuButton* helpButton = nullptr;
    MenuButton* cancelButton = nullptr;
    MenuButton* runOnDesktopBox = nullptr;
    bool bSavedFullScreen = false;
    bool bRunTestOnDesktop = false;

    // Keeps the message log centred on its lines.
    void centreMessages();

private:
    void setRunOnDesktop(bool bOn);
};

// The payload of a structured reply whose length and digest hold; false otherwise.
bool decodeTestReply(const uint8_t* bytes, int32_t length, MemoryBlock& payload);
// The first (up to) four bytes are printable ASCII, 0x20 to 0x7F.
bool isPrintableReply(const uint8_t* bytes, int32_t length);
// "a.b.c.d:port" with octets 0-255, a port of 1-65535 and an address other than 0.0.0.0; the
// address is left alone otherwise.
bool parseMasterServerAddress(const UString& text, SocketAddressIPv4& address);
