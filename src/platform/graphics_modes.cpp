// The display-mode database: the host's display sizes, each offered at the
// depths our screens can have.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cybergraphics.h"
#include "graphics.h"
#include "host/host.h"

namespace {

struct DisplayMode {
    ULONG id;
    UWORD width, height, depth;
};

constexpr std::array<UWORD, 3> kDepths{8, 16, 24};
constexpr int kMaxHostModes = 64;

ULONG depthCode(UWORD depth) { return depth <= 8 ? 1 : depth <= 16 ? 2 : 3; }

ULONG modeId(UWORD width, UWORD height, UWORD depth) {
    return (ULONG{width} << 16) | ((ULONG{height} & 0xFFF) << 4) | depthCode(depth);
}

// Read afresh each time: the host's modes change with its monitor.
std::vector<DisplayMode> &modes() {
    static std::vector<DisplayMode> list;
    list.clear();
    std::array<HostDisplayMode, kMaxHostModes> hostModes{};
    int count = host().displayModes != nullptr ? host().displayModes(hostModes.data(), kMaxHostModes) : 0;
    count = std::min(count, kMaxHostModes);
    if (count <= 0 && host().displaySize != nullptr) {
        // A host that lists no modes still shows its desktop in one.
        host().displaySize(&hostModes[0].width, &hostModes[0].height);
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const HostDisplayMode &mode = hostModes[static_cast<size_t>(i)];
        if (mode.width <= 0 || mode.height <= 0 || mode.width > 0xFFFF || mode.height > 0xFFF) continue;
        for (UWORD depth : kDepths) {
            const auto width = static_cast<UWORD>(mode.width), height = static_cast<UWORD>(mode.height);
            const ULONG id = modeId(width, height, depth);
            const bool known = std::any_of(list.begin(), list.end(), [&](const DisplayMode &m) { return m.id == id; });
            if (!known) list.push_back({id, width, height, depth});
        }
    }
    std::sort(list.begin(), list.end(), [](const DisplayMode &a, const DisplayMode &b) {
        const ULONG areaA = ULONG{a.width} * a.height, areaB = ULONG{b.width} * b.height;
        if (areaA != areaB) return areaA < areaB;
        if (a.width != b.width) return a.width < b.width;
        return a.depth < b.depth;
    });
    return list;
}

const DisplayMode *findMode(ULONG id) {
    static DisplayMode found;
    for (const DisplayMode &mode : modes()) {
        if (mode.id == id) {
            found = mode;
            return &found;
        }
    }
    return nullptr;
}

ULONG bestMode(ULONG width, ULONG height, ULONG depth) {
    // The list is ordered by size, then depth: the first that fits is the smallest.
    for (const DisplayMode &mode : modes()) {
        if (mode.width >= width && mode.height >= height && mode.depth >= depth) return mode.id;
    }
    return INVALID_ID;
}

}  // namespace

ULONG BestModeIDA(const TagItem *tags) {
    const auto nominalWidth = static_cast<ULONG>(GetTagData(BIDTAG_DesiredWidth, 0, tags));
    const auto nominalHeight = static_cast<ULONG>(GetTagData(BIDTAG_DesiredHeight, 0, tags));
    return bestMode(static_cast<ULONG>(GetTagData(BIDTAG_NominalWidth, nominalWidth, tags)),
                    static_cast<ULONG>(GetTagData(BIDTAG_NominalHeight, nominalHeight, tags)),
                    static_cast<ULONG>(GetTagData(BIDTAG_Depth, 1, tags)));
}

ULONG BestCModeIDTagList(const TagItem *tags) {
    return bestMode(static_cast<ULONG>(GetTagData(CYBRBIDTG_NominalWidth, 0, tags)),
                    static_cast<ULONG>(GetTagData(CYBRBIDTG_NominalHeight, 0, tags)),
                    static_cast<ULONG>(GetTagData(CYBRBIDTG_Depth, 8, tags)));
}

DisplayInfoHandle FindDisplayInfo(ULONG displayId) {
    // The handle is the ID itself: it stays valid whatever the host does meanwhile.
    return findMode(displayId) != nullptr ? reinterpret_cast<DisplayInfoHandle>(uintptr_t{displayId} + 1) : nullptr;
}

ULONG NextDisplayInfo(ULONG lastId) {
    const std::vector<DisplayMode> &list = modes();
    if (lastId == INVALID_ID) return list.empty() ? INVALID_ID : list.front().id;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].id == lastId) return list[i + 1].id;
    }
    return INVALID_ID;
}

ULONG GetDisplayInfoData(DisplayInfoHandle handle, UBYTE *buffer, ULONG size, ULONG tagId, ULONG displayId) {
    if (handle != nullptr) displayId = static_cast<ULONG>(reinterpret_cast<uintptr_t>(handle) - 1);
    const DisplayMode *mode = findMode(displayId);
    if (mode == nullptr || buffer == nullptr) return 0;
    if (tagId == DTAG_NAME) {
        NameInfo info{};
        info.Header = {DTAG_NAME, displayId, 0, static_cast<ULONG>((sizeof info + 7) / 8)};
        std::snprintf(reinterpret_cast<char *>(info.Name), sizeof info.Name, "%dx%d %u bit", mode->width,
                      mode->height, unsigned{mode->depth});
        const ULONG count = std::min<ULONG>(size, sizeof info);
        std::memcpy(buffer, &info, count);
        return count;
    }
    if (tagId != DTAG_DIMS) return 0;
    DimensionInfo info{};
    info.Header = {DTAG_DIMS, displayId, 0, static_cast<ULONG>((sizeof info + 7) / 8)};
    info.MaxDepth = mode->depth;
    info.MinRasterWidth = 1;
    info.MinRasterHeight = 1;
    info.MaxRasterWidth = 0x7FFF;
    info.MaxRasterHeight = 0x7FFF;
    info.Nominal = {0, 0, static_cast<WORD>(mode->width - 1), static_cast<WORD>(mode->height - 1)};
    info.MaxOScan = info.VideoOScan = info.TxtOScan = info.StdOScan = info.Nominal;
    const ULONG count = std::min<ULONG>(size, sizeof info);
    std::memcpy(buffer, &info, count);
    return count;
}

ULONG displayModeDepth(ULONG displayId) {
    const DisplayMode *mode = findMode(displayId);
    return mode != nullptr ? mode->depth : 0;
}

bool displayModeSize(ULONG displayId, LONG *width, LONG *height) {
    const DisplayMode *mode = findMode(displayId);
    if (mode == nullptr) return false;
    *width = mode->width;
    *height = mode->height;
    return true;
}
