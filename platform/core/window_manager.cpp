// Window classes and windows: registration, creation and destruction, the
// parent-child tree, window data, placement, text and keyboard focus.
//
// Sections: records and lookup; classes; creation; destruction; properties;
// focus; internal queries for the rest of the platform.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/message_queue_internal.h"
#include "platform/core/window_manager.h"
#include "platform/user32.h"

namespace platform {

namespace {

// Keeps every window class and window of the platform in process-wide tables and answers the
// user32-style calls on them. Windows live in g_windows, keyed by their handle number and owned
// there, and each holds a pointer to its class record in g_classes. Creation, destruction, text
// and focus changes go through SendMessageA, so a window procedure can run, and can destroy
// windows, in the middle of any of them. For that reason the code looks each window up again with
// Find after every message instead of keeping a pointer across it. Visible changes set a repaint
// flag on the top-level window, which the drawing side clears with TakeRepaintRequest.
struct WindowClass {
    ATOM atom;
    std::string name;
    UINT style;
    WNDPROC proc;
};

// One live window. destroying marks a window whose destruction has begun, so a second
// DestroyWindow from inside its own messages does nothing. children lists handles in creation
// order. repaint starts true, so the first check of a new top-level window asks for a full draw.
struct Window {
    HWND handle;
    const WindowClass* windowClass;
    std::string text;
    DWORD style;
    HWND parent;
    LONG_PTR id;
    RECT rect;  // children: relative to the parent's client area; top-level: screen
    bool destroying = false;
    std::vector<HWND> children{};
    bool repaint = true;
};

// Handles are numbers, never pointers, so a stale handle is recognised instead of dereferenced.
std::map<std::uintptr_t, std::unique_ptr<Window>> g_windows;
// Each class is held through unique_ptr, so the WindowClass pointers that windows keep stay valid
// as the vector grows.
std::vector<std::unique_ptr<WindowClass>> g_classes;
// Counts up and is never reused, so a handle kept after its window is destroyed finds nothing
// instead of another window.
std::uintptr_t g_nextHandle = 0x10010;
ATOM g_nextAtom = 0xC000;
HWND g_focus = nullptr;
HWND g_outputWindow = nullptr;
HWND g_dialogWindow = nullptr;

// Null and destroyed handles both give nullptr. Handles come from a nonzero counter that only
// counts up, so 0 is never a key.
Window* Find(HWND handle) {
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == g_windows.end() ? nullptr : it->second.get();
}

// An atom passed as MAKEINTATOM matches by number, and a string matches the name without regard to
// case. The search is linear over registration order.
const WindowClass* FindClass(LPCSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& c : g_classes) {
        if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name))
                                 : strcasecmp(c->name.c_str(), name) == 0) {
            return c.get();
        }
    }
    return nullptr;
}

// Climbs the parent chain from the window itself, so a window counts as its own descendant. The
// walk stops at a parent that no longer exists.
bool IsDescendantOrSelf(HWND window, HWND ancestor) {
    for (const Window* w = Find(window); w != nullptr; w = Find(w->parent)) {
        if (w->handle == ancestor) {
            return true;
        }
    }
    return false;
}

// The whole top-level window is drawn again: its picture is one surface. False where there is none.
bool RequestRepaint(HWND window) {
    Window* top = Find(GetTopLevelWindow(window));
    if (top == nullptr) {
        return false;
    }
    top->repaint = true;
    return true;
}

// The focus is dropped before any message, so no procedure sees focus on a window being torn down.
// The children are copied because each child's DestroyTree erases itself from this list. The
// record is looked up again after every message, because a procedure may already have destroyed
// the window.
void DestroyTree(HWND handle) {
    Window* w = Find(handle);
    if (w == nullptr || w->destroying) {
        return;
    }
    w->destroying = true;
    if (g_focus != nullptr && IsDescendantOrSelf(g_focus, handle)) {
        g_focus = nullptr;
    }
    // The window hears of its end before its children do, as on Windows.
    SendMessageA(handle, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    if ((w = Find(handle)) != nullptr) {
        children = w->children;
    }
    for (HWND child : children) {
        DestroyTree(child);
    }
    SendMessageA(handle, WM_NCDESTROY, 0, 0);
    if ((w = Find(handle)) == nullptr) {
        return;
    }
    if (Window* parent = Find(w->parent)) {
        std::erase(parent->children, handle);
    }
    if (g_outputWindow == handle) {
        g_outputWindow = nullptr;
    }
    if (g_dialogWindow == handle) {
        g_dialogWindow = nullptr;
    }
    // Queued messages for the handle are dropped so that nothing is delivered to it after its
    // record is gone.
    DiscardMessagesFor(handle);
    g_windows.erase(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

void SetOutputWindow(HWND window) { g_outputWindow = window; }
HWND GetOutputWindow() { return g_outputWindow; }
void SetDialogWindow(HWND window) { g_dialogWindow = window; }
HWND GetDialogWindow() { return g_dialogWindow; }

// Returns the full count even when fewer fit. With 5 children and capacity 3, it copies the first
// 3 and returns 5, so the caller can retry with a larger buffer.
int GetChildWindows(HWND parent, HWND* children, int capacity) {
    const Window* w = Find(parent);
    if (w == nullptr) {
        return 0;
    }
    const int count = static_cast<int>(w->children.size());
    for (int i = 0; i < count && i < capacity; ++i) {
        children[i] = w->children[static_cast<std::size_t>(i)];
    }
    return count;
}

const char* GetWindowClassName(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? nullptr : w->windowClass->name.c_str();
}

WNDPROC GetWindowProc(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? nullptr : w->windowClass->proc;
}

unsigned GetWindowClassStyle(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? 0u : w->windowClass->style;
}

// Climbs only while the window has WS_CHILD and its parent still exists. A window without WS_CHILD
// is its own top level even when it has a parent.
HWND GetTopLevelWindow(HWND window) {
    const Window* w = Find(window);
    while (w != nullptr && (w->style & WS_CHILD) != 0 && Find(w->parent) != nullptr) {
        w = Find(w->parent);
    }
    return w == nullptr ? nullptr : w->handle;
}

// Reports a pending repaint once: the flag is cleared, so the next call gives false until
// something requests a repaint again.
bool TakeRepaintRequest(HWND topLevel) {
    Window* w = Find(topLevel);
    if (w == nullptr || !w->repaint) {
        return false;
    }
    w->repaint = false;
    return true;
}

}  // namespace platform

using namespace platform;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (CurrentBackend().ShouldFail("RegisterClassEx")) {
        return 0;
    }
    return platform::RegisterWindowClass(windowClass);
}

// Rejects a class name given as an atom, an empty name, and a name already registered in any case.
// Each accepted class gets the next atom in turn.
ATOM platform::RegisterWindowClass(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName) ||
        *windowClass->lpszClassName == '\0' || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    g_classes.push_back(std::make_unique<WindowClass>(WindowClass{.atom = g_nextAtom++,
                                                                  .name = windowClass->lpszClassName,
                                                                  .style = windowClass->style,
                                                                  .proc = windowClass->lpfnWndProc}));
    return g_classes.back()->atom;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (CurrentBackend().ShouldFail("CreateWindow")) {
        return nullptr;
    }
    return platform::CreateWindowUnchecked(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                                           instance, param);
}

// A child needs an existing parent. Any other window whose parent handle is unknown is stored with
// no parent. A negative width or height counts as 0: x 10 with width -5 gives left and right both
// 10. The window joins its parent's children before WM_NCCREATE, so handlers already find it in
// the tree. A refused create still runs the full destruction, with WM_DESTROY and WM_NCDESTROY.
// The final Find returns null if a handler destroyed the window itself.
HWND platform::CreateWindowUnchecked(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                     LPVOID param) {
    const WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    if ((style & WS_CHILD) != 0 && Find(parent) == nullptr) {
        return nullptr;
    }
    // A popup with default placement starts at the origin with no size; its owner sizes it later.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 0;
        height = 0;
    }
    const HWND handle = reinterpret_cast<HWND>(g_nextHandle++);
    g_windows[reinterpret_cast<std::uintptr_t>(handle)] = std::make_unique<Window>(Window{
        .handle = handle,
        .windowClass = windowClass,
        .text = windowName != nullptr && !IS_INTRESOURCE(windowName) ? windowName : "",
        .style = style,
        .parent = Find(parent) != nullptr ? parent : nullptr,
        .id = (style & WS_CHILD) != 0 ? static_cast<LONG_PTR>(reinterpret_cast<UINT_PTR>(menu)) : 0,
        .rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}});
    if (Window* p = Find(parent)) {
        p->children.push_back(handle);
    }

    CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                         className, exStyle};
    if (SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0 ||
        SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return Find(handle) != nullptr ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
    if (Find(window) == nullptr) {
        return FALSE;
    }
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr ? TRUE : FALSE; }

// Any command other than SW_HIDE shows the window. The result is the visibility before the call.
BOOL ShowWindow(HWND window, int command) {
    Window* w = Find(window);
    if (w == nullptr) {
        return FALSE;
    }
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    if (command == SW_HIDE) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    } else {
        w->style |= WS_VISIBLE;
    }
    RequestRepaint(window);
    return wasVisible;
}

// Visible only when the window and every ancestor carry WS_VISIBLE. The last Find separates an
// unknown handle, for which the loop never runs, from a visible window.
BOOL IsWindowVisible(HWND window) {
    for (const Window* w = Find(window); w != nullptr; w = Find(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) {
            return FALSE;
        }
    }
    return Find(window) != nullptr ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? nullptr : w->parent;
}

// Searches only the direct children and returns the first match in creation order.
HWND GetDlgItem(HWND dialog, int id) {
    const Window* d = Find(dialog);
    if (d == nullptr) {
        return nullptr;
    }
    for (HWND child : d->children) {
        const Window* c = Find(child);
        if (c != nullptr && static_cast<int>(c->id) == id) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? 0 : static_cast<int>(w->id);
}

// Goes through WM_SETTEXT so the window procedure can refuse or change the text. A null text is
// sent as an empty string.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (Find(window) == nullptr) {
        return FALSE;
    }
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? TRUE
                                                                                                           : FALSE;
}

// The text is copied by the WM_GETTEXT handler, which receives the buffer size as wParam, and the
// result is its return value.
int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (Find(window) == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// The text a window keeps for WM_SETTEXT / WM_GETTEXT (DefWindowProcA's storage).
namespace platform {

// Any text change redraws the whole top-level window.
bool StoreWindowText(HWND window, LPCSTR text) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    w->text = text != nullptr ? text : "";
    RequestRepaint(window);
    return true;
}

// The pointer stays valid only until the window's text changes or the window is destroyed.
const char* WindowText(HWND window) {
    const Window* w = Find(window);
    return w == nullptr ? nullptr : w->text.c_str();
}

}  // namespace platform

// A window has no frame here, so the client area is the whole window rectangle moved to the
// origin.
BOOL GetClientRect(HWND window, RECT* rect) {
    const Window* w = Find(window);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    const Window* w = Find(window);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = w->rect;
    return TRUE;
}

// The rectangle and the erase flag are ignored: the whole top-level window is drawn again.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return RequestRepaint(window) ? TRUE : FALSE; }

// Only the style and the control id are kept. Every other index gives 0.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    const Window* w = Find(window);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWLP_ID:
        return w->id;
    default:
        return 0;
    }
}

// An unknown non-null window leaves the focus as it was and returns null. The focus is set before
// WM_KILLFOCUS, and WM_SETFOCUS is sent only if that handler did not move the focus elsewhere. The
// result can be a handle that no longer exists.
HWND SetFocus(HWND window) {
    if (window != nullptr && Find(window) == nullptr) {
        return nullptr;
    }
    const HWND previous = g_focus;
    if (previous == window) {
        return previous;
    }
    g_focus = window;
    if (Find(previous) != nullptr) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    if (window != nullptr && g_focus == window) {
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    RequestRepaint(window != nullptr ? window : previous);
    return previous;
}

// Checks that the focused window still exists rather than trusting g_focus alone.
HWND GetFocus() { return Find(g_focus) != nullptr ? g_focus : nullptr; }
