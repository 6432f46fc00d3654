#include "display/display_setup.h"
#include "shell/session_display.h"
#include "platform/icon.h"
#include "platform/workbench.h"
#include "base/status.h"
#include "shell/client_context.h"

namespace {

constexpr ULONG kAppIconId = 1;

// The icon that stands for the program when it has none of its own: a project
// without a picture of its own (the desktop gives it its default look).
DiskObject defaultIcon() {
    DiskObject icon{};
    icon.do_Magic = WB_DISKMAGIC;
    icon.do_Version = WB_DISKVERSION;
    icon.do_Gadget.Width = 60;
    icon.do_Gadget.Height = 42;
    icon.do_Type = WBPROJECT;
    icon.do_CurrentX = NO_ICON_POSITION;
    icon.do_CurrentY = NO_ICON_POSITION;
    icon.do_StackSize = 8092;
    return icon;
}

}  // namespace

LONG iconify(ClientContext *context) {
    if (context->appIcon != nullptr) return kStatusNoMemory;
    context->builtInIcon = defaultIcon();
    DiskObject *icon = context->viewer.programIcon != nullptr ? context->viewer.programIcon : &context->builtInIcon;
    context->appIcon = AddAppIconA(kAppIconId, 0, formatShortTitle(context), context->appIconPort, 0, icon, nullptr);
    if (context->appIcon == nullptr) return kStatusNoMemory;
    closeDisplay(&context->display);
    return kStatusOk;
}

LONG uniconify(ClientContext *context) {
    if (context->appIcon == nullptr) return kStatusOk;
    removeAppIcon(context);
    return openSessionDisplay(context);
}

void removeAppIcon(ClientContext *context) {
    if (context->appIcon == nullptr) return;
    RemoveAppIcon(context->appIcon);
    context->appIcon = nullptr;
}
