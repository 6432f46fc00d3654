#include "config/vnc_url.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr const char kScheme[] = "vnc://";
constexpr ULONG kLargestPort = 65535;

// Letters, digits, dots, hyphens and underscores make host names and IPv4
// addresses; a bracketed IPv6 address adds colons. Anything else in the
// host part is refused rather than passed on.
bool isNameCharacter(char c, bool bracketed) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || (bracketed && c == ':');
}

bool readPort(const char *from, const char *end, ULONG *port) {
    if (from == end) return false;
    ULONG value = 0;
    for (const char *at = from; at < end; ++at) {
        if (*at < '0' || *at > '9') return false;
        value = value * 10 + static_cast<ULONG>(*at - '0');
        if (value > kLargestPort) return false;
    }
    if (value == 0) return false;
    *port = value;
    return true;
}

}  // namespace

bool readVncUrl(CONST_STRPTR text, STRPTR host, ULONG capacity, ULONG *port) {
    const size_t schemeLength = sizeof kScheme - 1;
    if (text == nullptr || strncasecmp(text, kScheme, schemeLength) != 0) return false;
    if (capacity > 0) host[0] = '\0';

    const char *authority = text + schemeLength;
    const char *end = authority + std::strcspn(authority, "/?#");
    // A user (and password) before the host is not ours to take.
    for (const char *at = authority; at < end; ++at)
        if (*at == '@') authority = at + 1;

    const char *nameStart = authority;
    const char *nameEnd = end;
    const char *portStart = nullptr;
    const bool bracketed = *authority == '[';
    if (bracketed) {
        const char *close = static_cast<const char *>(std::memchr(authority, ']', static_cast<size_t>(end - authority)));
        if (close == nullptr) return true;
        nameStart = authority + 1;
        nameEnd = close;
        if (close + 1 < end) {
            if (close[1] != ':') return true;
            portStart = close + 2;
        }
    } else if (const char *colon =
                   static_cast<const char *>(std::memchr(authority, ':', static_cast<size_t>(end - authority)))) {
        nameEnd = colon;
        portStart = colon + 1;
    }

    const size_t length = static_cast<size_t>(nameEnd - nameStart);
    if (length == 0 || length + 1 > capacity) return true;
    for (const char *at = nameStart; at < nameEnd; ++at)
        if (!isNameCharacter(*at, bracketed)) return true;
    std::memcpy(host, nameStart, length);
    host[length] = '\0';
    if (portStart != nullptr) readPort(portStart, end, port);
    return true;
}
