// An IPv4 address and port and its text form.
#include "engine/net/NetAddress.h"

#include "platform/UdpSocket.h"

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
            setBoth(0, u"localhost");
            return;
        }
        address = found;
    }
    setHostPort(hostPort);
}
