// The BUTTON class: push buttons (the default one outlined), automatic radio
// buttons that uncheck the rest of their group, and group boxes. A click is a
// press and a release inside the button, by mouse or by the space bar.
#include <algorithm>
#include <map>

#include "platform/core/window_manager.h"
#include "platform/dialog/control_text.h"
#include "platform/dialog/controls.h"
#include "platform/dialog/dialog_codes.h"
#include "platform/wingdi.h"

namespace platform::dialog {

namespace {

// Per-window state of one button, kept in g_buttons from WM_NCCREATE until WM_NCDESTROY.
struct ButtonState {
    bool checked = false;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the left button went down on it and is still held
    // Set by a space-bar press on the button; only the matching release clicks it.
    bool spaceDown = false;
    // Set by WM_SETFONT, returned by WM_GETFONT and used by every paint; null until a font is set.
    HFONT font = nullptr;
};

// A window with no entry here gets DefWindowProcA for every message and is not painted.
std::map<HWND, ButtonState> g_buttons;

DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }
DWORD Type(HWND window) { return Style(window) & BS_TYPEMASK; }
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Invalidates the whole client area without erasing it; the paint comes later.
void Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Redraws only when the pushed-in look changes, so mouse moves that stay inside or outside cause
// no repaint.
void SetPressed(HWND window, ButtonState& state, bool pressed) {
    if (state.pressed != pressed) {
        state.pressed = pressed;
        Redraw(window);
    }
}

// Checks an automatic radio button and clears every other radio button of its group.
void CheckInGroup(HWND window) {
    // At most 256 siblings are scanned: a button lying beyond them is not found, and then nothing
    // changes.
    HWND siblings[256];
    const int count = std::min(GetChildWindows(GetParent(window), siblings, 256), 256);
    int self = -1;
    for (int i = 0; i < count; ++i) {
        self = siblings[i] == window ? i : self;
    }
    if (self < 0) {
        return;
    }
    // Walks back to the nearest sibling carrying WS_GROUP, or to the first child. Example:
    // A(WS_GROUP), B, C, D(WS_GROUP) with C clicked: start goes 2, 1, 0 and stops at A; the loop
    // below then visits A, B, C and stops at D.
    int start = self;
    while (start > 0 && (Style(siblings[start]) & WS_GROUP) == 0) {
        --start;
    }
    for (int i = start; i < count && (i == start || (Style(siblings[i]) & WS_GROUP) == 0); ++i) {
        // Radio buttons are recognised by their dialog code, so any control in the group that
        // answers DLGC_RADIOBUTTON is checked or cleared, not just this class's.
        const bool radio = (SendMessageA(siblings[i], WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
        if (radio) {
            SendMessageA(siblings[i], BM_SETCHECK, siblings[i] == window ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// An automatic radio button is checked before BN_CLICKED goes out, so the parent already reads the
// new check.
void Click(HWND window) {
    if (Type(window) == BS_AUTORADIOBUTTON) {
        CheckInGroup(window);
    }
    NotifyParent(window, BN_CLICKED);
}

// Takes client coordinates from lParam; right and bottom are exclusive.
bool Inside(HWND window, LPARAM point) {
    RECT r;
    GetClientRect(window, &r);
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// CheckInGroup and ShowsAsDefault read these codes back from sibling controls to find radio
// buttons and push buttons.
UINT DialogCode(DWORD type, DWORD style) {
    if (type == BS_GROUPBOX) {
        return DLGC_STATIC;
    }
    if (IsRadio(type)) {
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    }
    if (IsPush(type)) {
        return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    return DLGC_BUTTON;
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state is made at the first message a window gets, so every later message finds it.
    if (message == WM_NCCREATE) {
        g_buttons[window] = ButtonState{};
        return DefWindowProcA(window, message, wParam, lParam);
    }
    auto found = g_buttons.find(window);
    if (found == g_buttons.end()) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    ButtonState& state = found->second;
    const DWORD type = Type(window);
    const bool enabled = (Style(window) & WS_DISABLED) == 0;
    switch (message) {
    case WM_NCDESTROY:
        // Erasing invalidates state, so the handler returns at once.
        g_buttons.erase(found);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        // A nonzero lParam asks for a redraw with the new font.
        if (lParam != 0) {
            Redraw(window);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_GETDLGCODE:
        return static_cast<LRESULT>(DialogCode(type, Style(window)));
    case BM_GETCHECK:
        // Push buttons and group boxes always read as unchecked.
        return !IsPush(type) && type != BS_GROUPBOX && state.checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any wParam other than BST_CHECKED unchecks; only a real change redraws.
        if (!IsPush(type) && type != BS_GROUPBOX && state.checked != (wParam == BST_CHECKED)) {
            state.checked = wParam == BST_CHECKED;
            Redraw(window);
        }
        return 0;
    case BM_GETSTATE:
        return (state.checked ? BST_CHECKED : 0) | (state.pressed ? BST_PUSHED : 0) |
               (GetFocus() == window ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPressed(window, state, wParam != 0);
        return 0;
    case BM_CLICK:
        // Clicks at once, without showing the pushed-in look; disabled buttons and group boxes
        // ignore it.
        if (enabled && type != BS_GROUPBOX) {
            SetFocus(window);
            Click(window);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A group box lets clicks through: it only frames other controls.
        if (enabled && type != BS_GROUPBOX) {
            SetFocus(window);
            // Tracking lets the following mouse moves and the release follow this press.
            state.tracking = true;
            SetPressed(window, state, true);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (state.tracking) {
            // Sliding off the button pops it out, and sliding back pushes it in again.
            SetPressed(window, state, Inside(window, lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (state.tracking) {
            state.tracking = false;
            // A click needs the release both inside the button and while it still shows pressed.
            const bool click = state.pressed && Inside(window, lParam);
            SetPressed(window, state, false);
            if (click) {
                Click(window);
            }
        }
        return 0;
    case WM_KEYDOWN:
        // Other keys, and space on a disabled button or group box, go on to DefWindowProcA.
        if (wParam == VK_SPACE && enabled && type != BS_GROUPBOX) {
            state.spaceDown = true;
            SetPressed(window, state, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        // Clicks even if the button became disabled between the press and the release.
        if (wParam == VK_SPACE && state.spaceDown) {
            state.spaceDown = false;
            SetPressed(window, state, false);
            Click(window);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // Losing focus cancels a press in progress, by mouse or by key, without a click.
        state.spaceDown = false;
        state.tracking = false;
        SetPressed(window, state, false);
        [[fallthrough]];
    // Focus and enabling change the look (focus mark, default outline, grey ink), so the button
    // redraws.
    case WM_SETFOCUS:
    case WM_ENABLE:
        Redraw(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Painting -------------------------------------------------------------------

namespace {

constexpr int kRadioSize = 13;  // the circle's diameter
constexpr int kRadioGap = 4;    // between the circle and the text

// The focused push button stands in for the default one; otherwise the template's default is.
bool ShowsAsDefault(HWND window) {
    // When focus is on a push button of the same parent, that button alone is outlined. Example:
    // focus on a plain OK button leaves a BS_DEFPUSHBUTTON Cancel unoutlined.
    const HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == GetParent(window) &&
        (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
        return focus == window;
    }
    return Type(window) == BS_DEFPUSHBUTTON;
}

void PaintPush(HWND window, const ButtonState& state, const Canvas& canvas, RECT r, const std::string& text,
               COLORREF ink) {
    if (ShowsAsDefault(window)) {
        // The outline takes the outer pixel, so the face is drawn one pixel in.
        FrameBox(canvas, r, kFrame);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    const RECT label = ButtonFace(canvas, r, state.pressed);
    Text(canvas, state.font, text.c_str(), label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, ink);
    if (GetFocus() == window) {
        FocusMark(canvas, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    }
}

void PaintRadio(HWND window, const ButtonState& state, const Canvas& canvas, const RECT& r, const std::string& text,
                COLORREF ink) {
    // The circle's centre lies 6.5 pixels from the left and halfway down the box.
    const double cx = r.left + kRadioSize / 2.0;
    const double cy = r.top + (r.bottom - r.top) / 2.0;
    FillDisc(canvas, cx, cy, kRadioSize / 2.0, kDarkShadow);
    // Drawing the inner disc 1 pixel smaller leaves a dark ring one pixel wide; the inside shows
    // the face colour while pressed.
    FillDisc(canvas, cx, cy, kRadioSize / 2.0 - 1.0, state.pressed ? kFace : kWindow);
    if (state.checked) {
        // The check dot turns grey when the button is disabled.
        FillDisc(canvas, cx, cy, 2.5, (Style(window) & WS_DISABLED) != 0 ? kGrayText : kText);
    }
    const RECT label{r.left + kRadioSize + kRadioGap, r.top, r.right, r.bottom};
    Text(canvas, state.font, text.c_str(), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ink);
    if (GetFocus() == window) {
        const SIZE size = MeasureText(canvas, state.font, text.c_str(), DT_SINGLELINE);
        // Centres the focus mark on the measured text as DT_VCENTER centres the text, and keeps
        // its right edge inside the button.
        const LONG top = label.top + (label.bottom - label.top - size.cy) / 2;
        const LONG right = std::min(label.left + size.cx + 1, r.right);
        FocusMark(canvas, RECT{label.left - 1, top - 1, right, top + size.cy + 1});
    }
}

void PaintGroupBox(const ButtonState& state, const Canvas& canvas, const RECT& r, const std::string& text,
                   COLORREF ink) {
    const SIZE size = MeasureText(canvas, state.font, text.c_str(), DT_SINGLELINE);
    // The frame's top runs through the middle of the caption line, so the caption sits over the
    // line.
    const LONG frameTop = r.top + size.cy / 2;
    // An etched groove: a shaded line with a lit one just inside-below it.
    FrameBox(canvas, RECT{r.left + 1, frameTop + 1, r.right, r.bottom}, kHilight);
    FrameBox(canvas, RECT{r.left, frameTop, r.right - 1, r.bottom - 1}, kShadow);
    if (!text.empty()) {
        const LONG textLeft = r.left + 8;
        // Paints face colour behind the caption, 2 pixels wider on each side, to break the frame
        // line there; the caption starts 8 pixels in.
        FillBox(canvas, RECT{textLeft - 2, r.top, textLeft + size.cx + 2, r.top + size.cy}, kFace);
        Text(canvas, state.font, text.c_str(), RECT{textLeft, r.top, r.right - 2, r.top + size.cy},
             DT_LEFT | DT_SINGLELINE, ink);
    }
}

}  // namespace

void PaintButton(HWND control, const Canvas& canvas, const RECT& box) {
    // Windows without button state are not painted.
    auto found = g_buttons.find(control);
    if (found == g_buttons.end()) {
        return;
    }
    const ButtonState& state = found->second;
    const std::string text = WindowTextOf(control);
    const COLORREF ink = (Style(control) & WS_DISABLED) != 0 ? kGrayText : kText;
    const DWORD type = Type(control);
    if (IsPush(type)) {
        PaintPush(control, state, canvas, box, text, ink);
    } else if (type == BS_GROUPBOX) {
        PaintGroupBox(state, canvas, box, text, ink);
    } else {
        PaintRadio(control, state, canvas, box, text, ink);
    }
}

}  // namespace platform::dialog
