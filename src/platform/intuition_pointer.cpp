// Pointer sprites: two bitplanes of 16-pixel words, shown as a host cursor.
#include <algorithm>
#include <vector>

#include "intuition_private.h"

namespace {

// Colours 1 to 3 of the classic pointer; 0 is see-through.
constexpr uint32_t kSpriteColours[4] = {0x00000000, 0xFFCC2222, 0xFF000000, 0xFFFFCCAA};

}  // namespace

void SetPointer(Window *window, UWORD *pointer, LONG height, LONG width, LONG xOffset, LONG yOffset) {
    if (!windowIsOpen(window) || host().setPointer == nullptr) return;
    window->Pointer = pointer;
    window->PtrHeight = static_cast<BYTE>(std::clamp<LONG>(height, 0, 127));
    window->PtrWidth = static_cast<BYTE>(std::clamp<LONG>(width, 0, 16));
    window->XOffset = static_cast<BYTE>(std::clamp<LONG>(xOffset, -128, 127));
    window->YOffset = static_cast<BYTE>(std::clamp<LONG>(yOffset, -128, 127));
    const int rows = window->PtrHeight, columns = window->PtrWidth;
    if (pointer == nullptr || rows == 0 || columns == 0) {
        host().setPointer(recordOf(window)->host, nullptr, 0, 0, 0, 0);
        return;
    }
    std::vector<uint32_t> picture(static_cast<size_t>(rows) * columns);
    const UWORD *row = pointer + 2;  // past the control words
    for (int y = 0; y < rows; ++y, row += 2) {
        for (int x = 0; x < columns; ++x) {
            const int bit = 15 - x;
            const int colour = ((row[0] >> bit) & 1) | (((row[1] >> bit) & 1) << 1);
            picture[static_cast<size_t>(y) * columns + x] = kSpriteColours[colour];
        }
    }
    // The offsets place the picture relative to the hot spot.
    const int hotX = std::clamp(-window->XOffset, 0, columns - 1);
    const int hotY = std::clamp(-window->YOffset, 0, rows - 1);
    host().setPointer(recordOf(window)->host, picture.data(), columns, rows, hotX, hotY);
}

void ClearPointer(Window *window) {
    if (!windowIsOpen(window)) return;
    window->Pointer = nullptr;
    window->PtrHeight = window->PtrWidth = 0;
    if (host().clearPointer != nullptr) host().clearPointer(recordOf(window)->host);
}
