// AppIcons: a small host window with the icon's picture and its text; a
// double-click on it posts an AppMessage to the icon's port.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "icon.h"
#include "icon_private.h"
#include "intuition_private.h"
#include "workbench.h"

struct AppIcon {
    HostWindow *host;
    BitMap *picture;
    ULONG id, userData;
    MsgPort *port;
    std::string text;
};

namespace {

constexpr int kTextGap = 2;
constexpr int kMargin = 4;

std::vector<AppIcon *> icons;
std::vector<AppMessage *> sent;  // posted, freed once replied

bool replied(const AppMessage *message) { return message->am_Message.mn_Node.ln_Type == NT_UNKNOWN; }

void collectAppMessages() {
    auto done = std::stable_partition(sent.begin(), sent.end(), [](AppMessage *m) { return !replied(m); });
    for (auto it = done; it != sent.end(); ++it) FreeVec(*it);
    sent.erase(done, sent.end());
}

// Frees the replied messages left at the end of the run.
struct LeftOver {
    ~LeftOver() { collectAppMessages(); }
} leftOver;

const Image *pictureOf(const DiskObject *diskObject) {
    if (diskObject != nullptr && (diskObject->do_Gadget.Flags & GFLG_GADGIMAGE) &&
        diskObject->do_Gadget.GadgetRender != nullptr) {
        return static_cast<const Image *>(diskObject->do_Gadget.GadgetRender);
    }
    return &defaultIconImage();
}

// The icon drawn in the desktop's pens, the text centred below it.
BitMap *drawIcon(const Image *image, const std::string &text) {
    ScreenRecord *desktop = desktopScreen();
    RastPort measure;
    InitRastPort(&measure);
    SetFont(&measure, desktop->font);
    const int textWidth = TextLength(&measure, text.c_str(), static_cast<ULONG>(text.size()));
    const int textHeight = desktop->font != nullptr ? desktop->font->tf_YSize : 0;
    const int width = std::max<int>(image->Width, textWidth) + 2 * kMargin;
    const int height = image->Height + kTextGap + textHeight + 2 * kMargin;
    BitMap *bitMap = AllocBitMap(static_cast<ULONG>(width), static_cast<ULONG>(height), 24, BMF_CLEAR, nullptr);
    if (bitMap == nullptr) return nullptr;
    bitMap->Colors = desktop->screen.ViewPort.ColorMap;
    RastPort rastPort = measure;
    rastPort.BitMap = bitMap;
    SetAPen(&rastPort, kPenBackground);
    RectFill(&rastPort, 0, 0, width - 1, height - 1);
    DrawImage(&rastPort, const_cast<Image *>(image), (width - image->Width) / 2, kMargin);
    if (rastPort.Font != nullptr && !text.empty()) {
        SetAPen(&rastPort, kPenShadow);
        SetDrMd(&rastPort, JAM1);
        Move(&rastPort, (width - textWidth) / 2, kMargin + image->Height + kTextGap + rastPort.Font->tf_Baseline);
        (void)Text(&rastPort, text.c_str(), static_cast<ULONG>(text.size()));
    }
    return bitMap;
}

void post(AppIcon *icon) {
    collectAppMessages();
    if (icon->port == nullptr) return;
    auto *message = static_cast<AppMessage *>(AllocVec(sizeof(AppMessage), MEMF_CLEAR));
    if (message == nullptr) return;
    message->am_Message.mn_Length = sizeof(AppMessage);
    message->am_Type = AMTYPE_APPICON;
    message->am_ID = icon->id;
    message->am_UserData = icon->userData;
    sent.push_back(message);
    PutMsg(icon->port, &message->am_Message);
}

}  // namespace

bool appIconEvent(const HostEvent &event) {
    auto *icon = static_cast<AppIcon *>(event.owner);
    if (std::find(icons.begin(), icons.end(), icon) == icons.end()) return false;
    if (event.kind == HostEventKind::button && event.button == 1 && event.down && event.clicks >= 2) post(icon);
    return true;
}

AppIcon *AddAppIconA(ULONG id, ULONG userData, CONST_STRPTR text, MsgPort *port, BPTR, DiskObject *diskObject,
                     const TagItem *) {
    if (host().openWindow == nullptr) return nullptr;
    auto *icon = new AppIcon{nullptr, nullptr, id, userData, port, text != nullptr ? text : ""};
    icon->picture = drawIcon(pictureOf(diskObject), icon->text);
    if (icon->picture == nullptr) {
        delete icon;
        return nullptr;
    }
    const int width = static_cast<int>(icon->picture->Width), height = static_cast<int>(icon->picture->Rows);
    // Icons sit in the desktop's bottom left corner, side by side.
    const Screen &desktop = desktopScreen()->screen;
    int left = kMargin;
    for (const AppIcon *other : icons) left += static_cast<int>(other->picture->Width) + kMargin;
    const std::string title = utf8FromLatin1Text(icon->text.c_str());
    HostWindowSpec spec{left, std::max(0, desktop.Height - height - kMargin), width, height, title.c_str(), false, icon,
                        true};
    icon->host = host().openWindow(spec);
    if (icon->host == nullptr) {
        FreeBitMap(icon->picture);
        delete icon;
        return nullptr;
    }
    if (host().showBitMap != nullptr) {
        const HostBox whole{0, 0, width, height};
        host().showBitMap(icon->host, icon->picture, &whole, 1);
    }
    icons.push_back(icon);
    return icon;
}

BOOL RemoveAppIcon(AppIcon *appIcon) {
    auto it = std::find(icons.begin(), icons.end(), appIcon);
    if (it == icons.end()) return FALSE;
    icons.erase(it);
    if (host().closeWindow != nullptr) host().closeWindow(appIcon->host);
    FreeBitMap(appIcon->picture);
    delete appIcon;
    collectAppMessages();
    return TRUE;
}
