// The keys a dialog takes for itself before the focused control sees them:
// the pure keyboard rules applied to the dialog's live controls.
#include <algorithm>

#include "platform/core/window_manager.h"
#include "platform/dialog/control_text.h"
#include "platform/dialog/dialog_codes.h"
#include "platform/dialog/dialog_manager.h"

namespace platform::dialog {

namespace {

// True for the dialog itself and for any window whose chain of parents reaches it. Keys meant for
// other windows are left to normal dispatch.
bool BelongsTo(HWND window, HWND dialog) {
    for (HWND w = window; w != nullptr; w = GetParent(w)) {
        if (w == dialog) {
            return true;
        }
    }
    return false;
}

void Apply(HWND dialog, const NavAction& action, const std::vector<HWND>& handles) {
    // An index of -1, or one outside the handles, gives a null target.
    const HWND target = action.index >= 0 && action.index < static_cast<int>(handles.size())
                            ? handles[static_cast<std::size_t>(action.index)]
                            : nullptr;
    switch (action.kind) {
    case NavAction::Focus:
        SetFocus(target);
        break;
    case NavAction::FocusAndClick:
        SetFocus(target);
        SendMessageA(target, BM_CLICK, 0, 0);
        break;
    case NavAction::Click:
        SendMessageA(target, BM_CLICK, 0, 0);
        break;
    case NavAction::Command: {
        // The lParam names the control with that id when there is one. The default IDOK, for
        // example, may have no button behind it.
        const HWND control = GetDlgItem(dialog, action.commandId);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(action.commandId, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        break;
    }
    case NavAction::PassOn:
    case NavAction::Nothing:
        break;
    }
}

}  // namespace

std::vector<NavControl> SnapshotControls(HWND dialog, std::vector<HWND>* handles) {
    // At most 256 children are taken. The handles and the returned controls run in parallel, so
    // index i names the same child in both.
    HWND children[256];
    const int count = std::min(GetChildWindows(dialog, children, 256), 256);
    std::vector<NavControl> controls;
    handles->assign(children, children + count);
    for (HWND child : *handles) {
        const auto dlgCode = static_cast<UINT>(SendMessageA(child, WM_GETDLGCODE, 0, 0));
        controls.push_back(NavControl{
            .style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE)),
            .id = GetDlgCtrlID(child),
            .dlgCode = dlgCode,
            .checked = (dlgCode & DLGC_BUTTON) != 0 && SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED,
            .text = WindowTextOf(child)});
    }
    return controls;
}

HWND FirstTabItem(HWND dialog) {
    std::vector<HWND> handles;
    // Null when the dialog has no tab stop.
    const int first = NextTabItem(SnapshotControls(dialog, &handles), -1, false);
    return first >= 0 ? handles[static_cast<std::size_t>(first)] : nullptr;
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
    // Only key presses are taken; WM_SYSKEYDOWN is how Alt combinations arrive.
    if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || !BelongsTo(msg.hwnd, dialog)) {
        return false;
    }
    std::vector<HWND> handles;
    const std::vector<NavControl> controls = SnapshotControls(dialog, &handles);
    const auto focused = std::find(handles.begin(), handles.end(), GetFocus());
    // A focus outside the dialog's children counts as no focus.
    const int focus = focused == handles.end() ? -1 : static_cast<int>(focused - handles.begin());
    const NavKey key{.vk = static_cast<UINT>(msg.wParam), .alt = msg.message == WM_SYSKEYDOWN,
                     .shift = GetKeyState(VK_SHIFT) < 0};
    const NavAction action = NavigateDialog(controls, focus, key);
    Apply(dialog, action, handles);
    // Nothing counts as handled too, so a key the dialog claims but cannot act on never reaches
    // the focused control.
    return action.kind != NavAction::PassOn;
}

}  // namespace platform::dialog
