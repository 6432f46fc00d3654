// The visible area inside the display's window: its geometry, how the
// framebuffer is brought into it (the render mode), scrolling, the scroll
// bars of a window display, the window's size limits and its messages.
#pragma once

#include "display/pointer_state.h"
#include "platform/exec_types.h"

struct Display;
struct DrawInfo;
struct IntuiMessage;
struct ScrollBars;
struct Window;

// Margins, visible size and scroll position from the window's present size;
// the render mode is left at none until chosen again.
void layoutViewport(Display *display);
// False when the renderer of the chosen mode could not be set up.
[[nodiscard]] bool chooseRenderMode(Display *display, bool keepOverlay, bool redraw, bool forcePens);
// The whole framebuffer to the display, then the local cursor over it.
void redrawAll(Display *display);
// Makes framebuffer pixel (x, y) the visible area's top left: what stays
// visible is moved with one blit, only the uncovered strips are drawn again.
void scrollView(Display *display, LONG x, LONG y);
// Scroll-bar values, window frame and toolbar.
void refreshFrame(Display *display);
void updateScrollers(Display *display, bool refreshVertical, bool refreshHorizontal);

// The scroll bars in the window's right and bottom borders, with gadget IDs
// from firstId (vertical, horizontal, up, down, left, right), added to the
// window; none when any part could not be made.
[[nodiscard]] ScrollBars *createScrollers(Window *window, DrawInfo *drawInfo, UWORD firstId);
void disposeScrollers(Window *window, ScrollBars *scrollers);

void setWindowLimits(Display *display);
// Outer size; keepAspect fits it to the framebuffer's aspect ratio. False when
// the window has that size already: no new size will be reported then.
bool resizeWindow(Display *display, LONG width, LONG height, bool keepAspect);
// Visible size, -1 meaning the framebuffer's; window displays only.
void resizeToConfigured(Display *display, LONG width, LONG height);

// A message of the display's window (other than gadget releases and the close
// request): 1, or the result of choosing the render mode after a size change.
[[nodiscard]] LONG handleDisplayMessage(Display *display, const IntuiMessage *message);
