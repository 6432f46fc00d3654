// cgxvideo: video layers. A layer is a picture of its own size in a source
// format, which the display shows stretched over a window's area (the
// window less the layer's indents) wherever the window shows the layer's
// colour key. The library is there only where the host can show layers.
//
// SRCFMT_RGB16PC pixels are 5-6-5 values (red in bits 15-11, green 10-5,
// blue 4-0) stored least significant byte first, whatever the host's order;
// the layer's rows lie width * 2 bytes apart.
#pragma once

#include "boopsi.h"
#include "exec_types.h"
#include "utility.h"

struct Screen;
struct Window;

constexpr ULONG SRCFMT_RGB16PC = 3;

constexpr Tag VOA_SrcType = TAG_USER + 0x00C0001;
constexpr Tag VOA_SrcWidth = TAG_USER + 0x00C0002;
constexpr Tag VOA_SrcHeight = TAG_USER + 0x00C0003;
constexpr Tag VOA_UseColorKey = TAG_USER + 0x00C0004;
constexpr Tag VOA_Error = TAG_USER + 0x00C0005;  // the address of a ULONG for the reason of a failure
constexpr Tag VOA_LeftIndent = TAG_USER + 0x00C0006;
constexpr Tag VOA_RightIndent = TAG_USER + 0x00C0007;
constexpr Tag VOA_TopIndent = TAG_USER + 0x00C0008;
constexpr Tag VOA_BottomIndent = TAG_USER + 0x00C0009;
// GetVLayerAttr only.
constexpr Tag VOA_ColorKeyPen = TAG_USER + 0x00C000A;
constexpr Tag VOA_BaseAddress = TAG_USER + 0x00C000B;

// Reasons in VOA_Error.
constexpr ULONG VOERR_OK = 0;
constexpr ULONG VOERR_INVSCRMODE = 1;   // the screen's display cannot show layers
constexpr ULONG VOERR_NOMEM = 2;
constexpr ULONG VOERR_INVSRCFMT = 3;
constexpr ULONG VOERR_NOCOLORKEY = 4;   // no pen left for the colour key

// None when the layer cannot be made; VOA_Error says why.
APTR CreateVLayerHandleTagList(Screen *screen, const TagItem *tags);
void DeleteVLayerHandle(APTR handle);  // detached first; safe with none
// 0 when the layer is shown in the window from now on, else a VOERR_ reason.
ULONG AttachVLayerTagList(APTR handle, Window *window, const TagItem *tags);
void DetachVLayer(APTR handle);
IPTR GetVLayerAttr(APTR handle, Tag attribute);
// Nonzero when the layer's memory (VOA_BaseAddress) may be written until
// UnlockVLayer, which shows what was written.
ULONG LockVLayer(APTR handle);
void UnlockVLayer(APTR handle);
