#include "rfb/handshake.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "platform/byte_order.h"
#include "base/des.h"
#include "rfb/socket.h"
#include "rfb/vencrypt.h"
#include "base/status.h"
#include "rfb/connection_context.h"
#include "base/resources.h"

namespace {

// Versions compared as major << 16 | minor.
constexpr ULONG kVersion33 = 0x30003;
constexpr ULONG kVersion36 = 0x30006;
constexpr ULONG kVersion37 = 0x30007;
constexpr ULONG kVersion38 = 0x30008;

constexpr ULONG kVersionMessageLength = 12;
constexpr ULONG kChallengeLength = 16;
constexpr ULONG kServerInitLength = 24;

enum SecurityResult : ULONG { kSecurityOk = 0, kSecurityFailed = 1, kSecurityTooMany = 2 };

ULONG versionOf(const ConnectionContext *context) { return (context->versionMajor << 16) + context->versionMinor; }

LONG readU8(ConnectionContext *context, ULONG *value) {
    UBYTE byte = 0;
    const LONG result = readExactly(context, &byte, 1);
    *value = byte;
    return result;
}

LONG readU32(ConnectionContext *context, ULONG *value) {
    UBYTE bytes[4] = {};
    const LONG result = readExactly(context, bytes, sizeof bytes);
    *value = loadBigEndian32(bytes);
    return result;
}

LONG sendU8(ConnectionContext *context, ULONG value) {
    const UBYTE byte = static_cast<UBYTE>(value);
    return sendBytes(context->connection, &byte, 1);
}

struct HandshakeStep {
    LONG catalogId;
    CONST_STRPTR text;
    LONG (*run)(ConnectionContext *context);
};

constexpr HandshakeStep kSteps[] = {
    {kMsgProtocolNegotiation, "Protocol negotiation", exchangeVersion},
    {kMsgAuthentication, "Authentification/Password", negotiateSecurity},
    {kMsgClientInitialisation, "Client initialisation", sendClientInit},
    {kMsgWaitingServerInitialisation, "Waiting server initialisation", readServerInit},
};

}  // namespace

LONG negotiate(ConnectionContext *context, const ProgressReporter *progress) {
    // A reason belongs to the connection that sent it.
    context->failureReason[0] = '\0';
    LONG result = kStatusOk;
    for (const HandshakeStep &step : kSteps) {
        if (progress != nullptr) progress->show(progress->owner, getString(step.catalogId, step.text), nullptr);
        result = step.run(context);
        if (result <= 0) return result;
    }
    return result;
}

LONG exchangeVersion(ConnectionContext *context) {
    char greeting[kVersionMessageLength + 1] = {};
    const LONG got = readExactly(context, greeting, kVersionMessageLength);
    if (got <= 0) return got;

    long major = 0, minor = 0;
    if (std::sscanf(greeting, "RFB %3ld.%3ld\n", &major, &minor) != 2) return kStatusInvalidAuthentication;
    context->versionMajor = static_cast<ULONG>(major);
    context->versionMinor = static_cast<ULONG>(minor);
    const ULONG version = versionOf(context);
    if (version > kVersion38) {
        context->versionMajor = 3;
        context->versionMinor = 8;
    } else if (version < kVersion33) {
        context->versionMajor = 3;
        context->versionMinor = 3;
    }

    char reply[32];  // room for any value; the version in use always formats as 12 characters
    std::snprintf(reply, sizeof reply, "RFB %03ld.%03ld\n", static_cast<long>(context->versionMajor),
                  static_cast<long>(context->versionMinor));
    const LONG sent = sendBytes(context->connection, reply, kVersionMessageLength);
    return sent == 0 ? kStatusNegotiationFailed : sent;
}

LONG negotiateSecurity(ConnectionContext *context) {
    const ULONG version = versionOf(context);
    LONG result = kStatusInvalidAuthentication;
    ULONG type = kSecurityInvalid;
    context->security = SessionSecurity{};

    SecurityList accepted;
    char badName[80];
    if (!parseSecurityList(context->protocol.security, &accepted, badName, sizeof badName)) {
        describeUnknownSecurityName(badName, context->failureReason, sizeof context->failureReason);
        return kStatusInvalidAuthentication;
    }

    if (version >= kVersion33 && version <= kVersion36) {
        result = readU32(context, &type);
        if (result <= 0) return result;
        // The server chose; a choice the user did not list is not taken.
        const UBYTE asOffered = static_cast<UBYTE>(type);
        if (type != kSecurityInvalid && (type > 0xFF || chooseSecurityType(&accepted, &asOffered, 1) != type)) {
            context->failureReason[0] = '\0';
            appendOfferedName(context->failureReason, sizeof context->failureReason, type, false);
            return kStatusNoSecurityType;
        }
    } else if (version >= kVersion37 && version <= kVersion38) {
        ULONG count = 0;
        result = readU8(context, &count);
        if (result > 0 && count > 0) {
            UBYTE offered[255];
            result = readExactly(context, offered, count);
            if (result <= 0) return result;
            for (ULONG i = 0; i < count; ++i) {
                if (offered[i] == kSecurityTight) context->tightServer = 1;
            }
            const ULONG chosen = chooseSecurityType(&accepted, offered, count);
            if (chosen == kSecurityInvalid) {
                context->failureReason[0] = '\0';
                for (ULONG i = 0; i < count; ++i)
                    appendOfferedName(context->failureReason, sizeof context->failureReason, offered[i], false);
                return kStatusNoSecurityType;
            }
            result = sendU8(context, chosen);
            if (result <= 0) return result;
            type = chosen;
        }
    }
    if (result <= 0) return result;
    context->security.type = type;
    if (type == kSecurityVeNCrypt) {
        result = veNCryptAuthenticate(context, &accepted);
        if (result <= 0) return result;
    }
    return authenticate(context, type);
}

ULONG chooseSecurityType(const SecurityList *accepted, const UBYTE *offered, ULONG count) {
    for (ULONG i = 0; i < accepted->count; ++i) {
        const ULONG wanted = accepted->types[i];
        // A subtype of the encrypting type is had through that type.
        const ULONG type = wanted >= kChoicePlain ? static_cast<ULONG>(kSecurityVeNCrypt) : wanted;
        for (ULONG k = 0; k < count; ++k) {
            if (offered[k] == type) return type;
        }
    }
    return kSecurityInvalid;
}

LONG authenticate(ConnectionContext *context, ULONG type) {
    const ULONG version = versionOf(context);
    LONG result;
    switch (type) {
    case kSecurityVncAuth:
        result = vncAuthenticate(context);
        break;
    case kSecurityNone:
    case kSecurityVeNCrypt:  // its own exchange has run
        result = kStatusOk;
        break;
    case kSecurityTight:
        result = kStatusInvalidAuthentication;
        break;
    default:
        result = readFailureReason(context);
        if (result > 0) result = kStatusInvalidAuthentication;
        break;
    }
    if (result <= 0) return result;
    if (version <= kVersion37 && type == kSecurityNone) return result;

    ULONG securityResult = 0;
    result = readU32(context, &securityResult);
    if (result <= 0) return result;
    if (securityResult == kSecurityOk) return result;
    // Only 0 means success; anything else the server answers is a refusal,
    // explained by a reason from 3.8 on.
    if (version >= kVersion38) {
        const LONG reason = readFailureReason(context);
        if (reason <= 0) return reason;
    }
    return securityResult == kSecurityTooMany ? kStatusTooManyUsers : kStatusAuthenticationFailed;
}

LONG readFailureReason(ConnectionContext *context) {
    ULONG length = 0;
    LONG result = readU32(context, &length);
    if (result <= 0) return result;
    constexpr ULONG kKept = kFailureReasonCapacity - 1;
    result = readAndSkip(context, context->failureReason, kKept, length);
    if (result > 0) context->failureReason[length < kKept ? length : kKept] = '\0';
    return result;
}

LONG vncAuthenticate(ConnectionContext *context) {
    UBYTE challenge[kChallengeLength];
    LONG result = readExactly(context, challenge, sizeof challenge);
    if (result <= 0) return result;

    // The key is the password's first 8 characters, padded with zeros: what
    // every server does with a longer one.
    UBYTE key[kVncPasswordLength] = {};
    for (size_t i = 0; i < sizeof key && context->password[i] != '\0'; ++i) key[i] = static_cast<UBYTE>(context->password[i]);
    desSetKey(key, kDesEncrypt);
    explicit_bzero(key, sizeof key);
    desEncryptBlock(challenge, challenge);
    desEncryptBlock(challenge + 8, challenge + 8);
    return sendBytes(context->connection, challenge, sizeof challenge);
}

LONG sendClientInit(ConnectionContext *context) { return sendU8(context, context->protocol.shared ? 1 : 0); }

LONG readServerInit(ConnectionContext *context) {
    UBYTE init[kServerInitLength];
    LONG result = readExactly(context, init, sizeof init);
    if (result <= 0) return result;
    context->serverWidth = loadBigEndian16(init);
    context->serverHeight = loadBigEndian16(init + 2);
    std::memcpy(context->serverFormat, init + 4, sizeof context->serverFormat);
    const ULONG nameLength = loadBigEndian32(init + 20);

    result = readDesktopName(context, nameLength);
    if (result > 0 && !framebufferSizeAllowed(context->serverWidth, context->serverHeight)) {
        noteDesktopTooLarge(context, context->serverWidth, context->serverHeight);
        return kStatusNoMemory;
    }
    return result;
}

LONG readDesktopName(ConnectionContext *context, ULONG length) {
    // The length is the server's word only: what does not fit is read and
    // dropped, and a read that fails half-way leaves the old name standing.
    constexpr ULONG kKept = kDesktopNameCapacity - 1;
    char name[kDesktopNameCapacity];
    const LONG result = readAndSkip(context, name, kKept, length);
    if (result <= 0) return result;
    const ULONG kept = length < kKept ? length : kKept;
    std::memcpy(context->desktopName, name, kept);
    context->desktopName[kept] = '\0';
    return result;
}

void noteDesktopTooLarge(ConnectionContext *context, ULONG width, ULONG height) {
    std::snprintf(context->failureReason, sizeof context->failureReason,
                  "The desktop of %lu x %lu pixels is larger than the %llu pixels this viewer shows",
                  static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                  static_cast<unsigned long long>(kLargestFramebufferPixels));
}
