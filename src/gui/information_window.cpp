#include "gui/information_window.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "gui/dialog_strings.h"
#include "gui/dialog_window_open.h"
#include "platform/gadtools.h"
#include "rfb/pixel_format.h"
#include "config/security_types.h"
#include "rfb/handshake.h"
#include "rfb/socket.h"
#include "gui/gui_context.h"
#include "base/printable.h"
#include "base/resources.h"

namespace {

enum InformationGadget : UWORD {
    kHostField = 0,
    kAddressField = 1,
    kProtocolField = 2,
    kNameField = 3,
    kBitsPerPixelField = 4,
    kDepthField = 5,
    kBigEndianField = 6,
    kTrueColourField = 7,
    kMaximaField = 8,
    kShiftsField = 9,
    kCloseButton = 10,
    kSecurityField = 11,
    kEncryptionField = 12,
    kFingerprintField = 13,  // the first 16 bytes
    kFingerprintRestField = 14,
};

constexpr LONG kInnerWidth = 560;
constexpr LONG kInnerHeight = 390;
constexpr UBYTE kReturnKey = 13;
constexpr UBYTE kEscapeKey = 27;

TextAttr labelFont;
TextAttr titleFont;

#define FIELD_LABEL(id, text) LabelRecord{id, text, &labelFont, PLACETEXT_LEFT}
const LabelRecord kLabels[] = {
    FIELD_LABEL(kMsgHost, "Host"),
    FIELD_LABEL(kMsgAddressAndPort, "IP/Port"),
    FIELD_LABEL(kMsgProtocol, "Protocol"),
    FIELD_LABEL(kMsgDesktopName, "Name"),
    FIELD_LABEL(kMsgBitsPerPixel, "Bit per pixel"),
    FIELD_LABEL(kMsgDepth, "Depth"),
    FIELD_LABEL(kMsgBigEndian, "Big endian"),
    FIELD_LABEL(kMsgTrueColour, "True color"),
    FIELD_LABEL(kMsgColourMaxima, "RGB max"),
    FIELD_LABEL(kMsgColourShifts, "RGB shift"),
    {},
    FIELD_LABEL(kMsgSecurityType, "Security"),
    FIELD_LABEL(kMsgEncryption, "Encryption"),
    FIELD_LABEL(kMsgFingerprint, "Fingerprint"),
    {},
};
#undef FIELD_LABEL
const LabelRecord kCloseLabel{kMsgClose, "Close", &labelFont, PLACETEXT_IN};
const LabelRecord kIdentityTitle{kMsgServerIdentity, "Server identity", &titleFont, PLACETEXT_IN};
const LabelRecord kFormatTitle{kMsgServerPixelFormat, "Server pixel format", &titleFont, PLACETEXT_IN};
const LabelRecord kSecurityTitle{kMsgSessionSecurity, "Session security", &titleFont, PLACETEXT_IN};

const TagItem kFieldTags[] = {{GTTX_Border, TRUE}, {GTTX_Clipped, TRUE}, {TAG_DONE, 0}};

#define FIELD(id, y) {TEXT_KIND, id, kFieldTags, 140, y, 390, 16, 0, 0, 0, 0, &kLabels[id], 0, nullptr, nullptr}
#define UNLABELLED_FIELD(id, y) {TEXT_KIND, id, kFieldTags, 140, y, 390, 16, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr}
GadgetDescriptor gadgets[] = {
    FIELD(kHostField, 25),
    FIELD(kAddressField, 45),
    FIELD(kNameField, 65),
    FIELD(kProtocolField, 85),
    FIELD(kBitsPerPixelField, 130),
    FIELD(kDepthField, 150),
    FIELD(kBigEndianField, 170),
    FIELD(kTrueColourField, 190),
    FIELD(kMaximaField, 210),
    FIELD(kShiftsField, 230),
    FIELD(kSecurityField, 275),
    FIELD(kEncryptionField, 295),
    FIELD(kFingerprintField, 315),
    UNLABELLED_FIELD(kFingerprintRestField, 335),
    {BUTTON_KIND, kCloseButton, nullptr, 235, 370, 90, 16, 0, 0, 0, 0, &kCloseLabel, 0, nullptr, nullptr},
    {kEndOfTable, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr},
};
#undef FIELD
#undef UNLABELLED_FIELD

DecorationDescriptor decorations[] = {
    {kDecorationPattern, 0, 0, 560, 390, 0, 0, 0, 0, nullptr},
    {kDecorationFilled, 6, 5, 550, 360, 0, 0, 0, 0, nullptr},
    {kDecorationRecessed, 6, 5, 550, 360, 0, 0, 0, 0, nullptr},
    {kDecorationGroove, 15, 15, 530, 95, 0, 0, 0, 0, &kIdentityTitle},
    {kDecorationGroove, 15, 120, 530, 135, 0, 0, 0, 0, &kFormatTitle},
    {kDecorationGroove, 15, 265, 530, 95, 0, 0, 0, 0, &kSecurityTitle},
    {kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

constexpr LONG kButtonRow[] = {kCloseButton, kEndOfIds};
constexpr LONG kDesignGadgetHeight = 16;
// How much a bigger dialog font makes the rows grow, set before each opening.
RowScale rows{1, 1};

// The fields end this far inside the window's right edge (inside the group frames).
constexpr LONG kRightMargin = 30;
// alignLabels narrows nothing: the window grows instead.
constexpr LONG kNoLimit = 0x3FFF;

// The longest address and port a field shows, whole in any font.
constexpr CONST_STRPTR kWidestAddress = "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]:65535";
constexpr LONG kFieldTextMargin = 12;

LONG layOut(bool highRes) {
    prepareBoxes(gadgets, decorations, highRes);
    scaleRows(gadgets, decorations, rows);
    IntuiText address{};
    address.ITextFont = &labelFont;
    address.IText = kWidestAddress;
    const LONG fieldWidth = IntuiTextLength(&address) + kFieldTextMargin;
    for (GadgetDescriptor *d = gadgets; d->kind == TEXT_KIND; ++d) {
        d->width = static_cast<WORD>(std::max<LONG>(d->width, fieldWidth));
    }
    alignLabels(20, kNoLimit, gadgets, nullptr);
    const LONG extra = std::max<LONG>(0, rightExtent(gadgets) + kRightMargin - kInnerWidth);
    widenDecorations(decorations, kInnerWidth - kRightMargin, extra);
    layoutRow(0, kInnerWidth + extra, gadgets, kButtonRow, true);
    return kInnerWidth + extra;
}

void fillInformation(InformationWindow *record) {
    for (UWORD id = 0; id < kInformationFieldCount; ++id) {
        if (id == kCloseButton) continue;
        Gadget *gadget = findGadget(gadgets, id);
        if (gadget == nullptr) continue;
        const TagItem tags[] = {{GTTX_Text, reinterpret_cast<uintptr_t>(record->texts[id])}, {TAG_DONE, 0}};
        GT_SetGadgetAttrsA(gadget, record->dialog.window, nullptr, tags);
    }
}

template <typename... Values>
void format(InformationWindow *record, UWORD id, const char *pattern, Values... values) {
    std::snprintf(record->texts[id], kInformationTextCapacity, pattern, values...);
}

// The type as the user names it in SECURITY, and what encrypts the stream.
void formatSecurity(InformationWindow *record, const SessionSecurity &security) {
    CONST_STRPTR name = security.type == kSecurityVeNCrypt ? securityChoiceName(security.subtype)
                                                            : securityChoiceName(security.type);
    if (name != nullptr)
        format(record, kSecurityField, "%s", name);
    else
        format(record, kSecurityField, "%lu", static_cast<unsigned long>(security.type));
    if (security.encrypted) {
        format(record, kEncryptionField, "%s, %s", security.protocol, security.cipher);
    } else {
        format(record, kEncryptionField, "%s", getString(kMsgNotEncrypted, "not encrypted"));
    }
    // 16 of the 32 byte pairs a row, so that all of it can be read.
    const char *fingerprint = security.fingerprint;
    const size_t half = 16 * 3;
    if (fingerprint[0] == '\0') {
        format(record, kFingerprintField, "%s", security.encrypted ? getString(kMsgNoCertificate, "no certificate") : "");
        record->texts[kFingerprintRestField][0] = '\0';
    } else {
        format(record, kFingerprintField, "%.*s", static_cast<int>(half - 1), fingerprint);
        format(record, kFingerprintRestField, "%s", std::strlen(fingerprint) > half ? fingerprint + half : "");
    }
}

}  // namespace

void formatInformation(InformationWindow *record) {
    const ConnectionContext *context = record->context;
    makePrintable(record->host != nullptr ? record->host : "", record->texts[kHostField], kInformationTextCapacity);
    const SocketRecord *connection = context->connection;
    if (connection != nullptr) {
        makePrintable(connection->peerText, record->texts[kAddressField], kInformationTextCapacity);
    } else {
        record->texts[kAddressField][0] = '\0';
    }
    makePrintable(context->desktopName, record->texts[kNameField], kInformationTextCapacity);
    format(record, kProtocolField, "RFB %lu.%lu", static_cast<unsigned long>(context->versionMajor),
           static_cast<unsigned long>(context->versionMinor));
    const PixelFormat server = parsePixelFormat(context->serverFormat);
    format(record, kBitsPerPixelField, "%u", unsigned{server.bitsPerPixel});
    format(record, kDepthField, "%u", unsigned{server.depth});
    format(record, kBigEndianField, "%u", unsigned{server.bigEndian});
    format(record, kTrueColourField, "%u", unsigned{server.trueColour});
    format(record, kMaximaField, "%03u/%03u/%03u", unsigned{server.redMax}, unsigned{server.greenMax},
           unsigned{server.blueMax});
    format(record, kShiftsField, "%03u/%03u/%03u", unsigned{server.redShift}, unsigned{server.greenShift},
           unsigned{server.blueShift});
    formatSecurity(record, context->security);
}

bool showInformationWindow(GuiContext *context) {
    InformationWindow *record = &context->information;
    if (bringDialogForward(&record->dialog)) return true;
    record->context = context;
    record->host = context->host;
    fillTextAttr(&context->dialogFont, &labelFont, 0);
    fillTextAttr(&context->dialogFont, &titleFont, 0);
    rows = rowScaleFor(fontLineOf(&labelFont), kDesignGadgetHeight);
    const DialogPlacement placement{getString(kMsgInformationTitle, "Information"), scaledRow(kInnerHeight, rows),
                                    gadgets, decorations, layOut};
    if (!openDialogOnViewerScreen(&context->display, context->sharedPort, &record->dialog, placement)) return false;
    formatInformation(record);
    fillInformation(record);
    return true;
}

void refreshInformationWindow(InformationWindow *record) {
    if (record->dialog.window == nullptr || record->context == nullptr) return;
    formatInformation(record);
    fillInformation(record);
}

void closeInformationWindow(InformationWindow *record) { closeDialogWindow(&record->dialog); }

LONG informationWindowEvent(InformationWindow *record, const IntuiMessage *message) {
    switch (message->Class) {
    case IDCMP_CLOSEWINDOW: return 1;
    case IDCMP_GADGETUP:
        if (static_cast<const Gadget *>(message->IAddress)->GadgetID == kCloseButton) return 1;
        break;
    case IDCMP_VANILLAKEY:
        if (message->Code == kReturnKey || message->Code == kEscapeKey) return 1;
        break;
    default: break;
    }
    GT_RefreshWindow(record->dialog.window, nullptr);
    return 0;
}
