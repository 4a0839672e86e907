// An IPv4 address and port and its text form.
#include "engine/net/NetAddress.h"

#include "platform/UdpSocket.h"

// Converts an address between host-order numbers, text and the raw socket form, and classes it by
// where it leads. Both text constructors go through setBoth, which resolves the host, so building
// an address from a name may wait on the system's look-up.
NetAddress::NetAddress(uint32_t hostAddress, uint16_t hostPort)
{
    setHostAddress(hostAddress);
    setHostPort(hostPort);
}

NetAddress::NetAddress(const SocketAddressIPv4& raw) : SocketAddressIPv4(raw) {}

UString NetAddress::toString() const
{
    uint32_t a = hostAddress();
    return formatString(u"%d.%d.%d.%d:%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF),
                        static_cast<int>((a >> 8) & 0xFF), static_cast<int>(a & 0xFF), static_cast<int>(hostPort()));
}

NetAddress::Scope NetAddress::scope() const
{
    struct Block {
        uint32_t base;
        int bits;
        Scope scope;
    };
    static const Block blocks[] = {
        {0x00000000u, 8, SCOPE_NONE},     {0x7F000000u, 8, SCOPE_LOOPBACK}, {0x0A000000u, 8, SCOPE_PRIVATE},
        {0xAC100000u, 12, SCOPE_PRIVATE}, {0xC0A80000u, 16, SCOPE_PRIVATE}, {0x64400000u, 10, SCOPE_PRIVATE},
        {0xA9FE0000u, 16, SCOPE_PRIVATE}, {0xC0000000u, 24, SCOPE_NONE},    {0xC0000200u, 24, SCOPE_NONE},
        {0xC6120000u, 15, SCOPE_NONE},    {0xC6336400u, 24, SCOPE_NONE},    {0xCB007100u, 24, SCOPE_NONE},
        {0xE0000000u, 3, SCOPE_NONE},
    };
    if (hostPort() == 0) return SCOPE_NONE;
    const uint32_t a = hostAddress();
    for (const Block& b : blocks)
        if ((a >> (32 - b.bits)) == (b.base >> (32 - b.bits))) return b.scope;
    return SCOPE_PUBLIC;
}

namespace
{
// The decimal number that begins the text, as the C library's atoi reads it but wrapping instead
// of overflowing; 0 when the text does not begin with one.
uint32_t leadingNumber(const UString& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
    return negative ? 0u - value : value;
}
} // namespace

NetAddress::NetAddress(const UString& text)
{
    size_t colon = text.find(u':');
    if (colon == UString::npos) {
        setBoth(0, text);
    } else {
        // The cast keeps the low 16 bits, so the port text 65616 becomes 80; text that does not
        // begin with a number becomes 0.
        setBoth(static_cast<uint16_t>(leadingNumber(text.substr(colon + 1))), text.substr(0, colon));
    }
}

NetAddress::NetAddress(uint16_t hostPort, const UString& host)
{
    setBoth(hostPort, host);
}

void NetAddress::setBoth(uint16_t hostPort, const UString& host)
{
    *this = NetAddress();
    if (host == u"localhost") {
        setHostAddress(LOCALHOST);
    } else {
        uint32_t found = 0;
        if (!platform::resolveHostIPv4(wideToUtf8(host), found)) {
            // This nested call cannot recurse further, because localhost skips the look-up.
            setBoth(0, u"localhost");
            return;
        }
        // Stored directly, not through setHostAddress: the look-up's result is taken to be in
        // network byte order already.
        address = found;
    }
    setHostPort(hostPort);
}
