// The dialog's controls on their own: a parent window that records what it is
// told, and buttons and a list box driven by the messages input would bring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/controls.h"
#include "platform/dialog/dialog_codes.h"
#include "platform/dialog/dialog_manager.h"
#include "platform/dialog/dialog_units.h"
#include "platform/dialog/list_box_model.h"
#include "platform/wingdi.h"
#include "platform/winmm.h"

namespace {

using namespace platform;
using namespace platform::dialog;

// One WM_COMMAND notification as the parent received it: `id` is the low word of wParam (the
// child's id) and `code` the high word. The defaulted equality lets whole vectors of notices be
// compared in one EXPECT_EQ.
struct Notice {
    int id;
    int code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Kept global because RecordingParent is a plain window procedure with no per-test object. SetUp
// clears it, and tests clear it again before any phase whose notices they count on their own.
std::vector<Notice> g_notices;

// Stores every WM_COMMAND in arrival order and answers 0. Any other message goes to the default
// procedure, so the parent still behaves as an ordinary window.
LRESULT RecordingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_notices.push_back(Notice{LOWORD(wParam), HIWORD(wParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a visible 300 by 200 popup parent that records notices, plus the 11-pixel dialog
// font. Make builds children inside that parent.
class Controls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterDialogClasses());
        // A function-local static runs its initializer only on the first SetUp in the process.
        // Later tests reuse the stored result rather than registering the class again.
        static const bool registered = [] {
            WNDCLASSEXA c{};
            c.cbSize = sizeof(c);
            c.lpfnWndProc = RecordingParent;
            c.lpszClassName = "ControlsTestParent";
            return RegisterWindowClass(&c) != 0;
        }();
        ASSERT_TRUE(registered);
        // The 300 by 200 size matches the pixel buffer ArrowLooksPressed paints the parent into.
        parent_ = CreateWindowUnchecked(0, "ControlsTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                        nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // The font row heights come from. ListBox measures rowHeight_ from it, so Row() and the
        // scroll layouts depend on this exact font.
        font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
        g_notices.clear();
    }
    void TearDown() override {
        DestroyWindow(parent_);
        DeleteObject(font_);
    }

    // Turns the RECT into position plus width and height. It passes `id` through the HMENU
    // argument as the child id, which comes back as Notice::id. The font is set with FALSE, so it
    // does not redraw. The returned handle is not checked.
    HWND Make(const char* className, const char* text, DWORD style, int id, RECT r) {
        HWND w = CreateWindowUnchecked(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                       r.right - r.left, r.bottom - r.top, parent_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return w;
    }

    HWND parent_ = nullptr;
    HFONT font_ = nullptr;
};

// MAKELPARAM keeps only the low 16 bits of each coordinate. The -3 in "out and back in" therefore
// travels as 0xFFFD in the low word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(Controls, PushButtonClicksOnReleaseInside) {
    // A default push button 81 by 23 pixels at (10, 10). Step coordinates below are relative to
    // its client area, so x = 100 is past its right edge.
    HWND start = Make(kButtonClass, "Start", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, RECT{10, 10, 91, 33});
    struct Step {
        UINT message;
        int x, y;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool clicked;
    } cases[] = {
        {"press and release inside", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 6, 6}}, true},
        {"release outside", {{WM_LBUTTONDOWN, 5, 5}, {WM_LBUTTONUP, 100, 6}}, false},
        {"out and back in", {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, -3, 5}, {WM_MOUSEMOVE, 4, 4}, {WM_LBUTTONUP, 4, 4}},
         true},
        {"release without a press", {{WM_LBUTTONUP, 5, 5}}, false},
    };
    // Each case starts with no notices. Only a release inside after a press may produce exactly
    // one BN_CLICKED, and the button must look released after every sequence, including the failed
    // ones.
    for (const Case& c : cases) {
        g_notices.clear();
        for (const Step& step : c.steps) {
            SendMessageA(start, step.message, 0, At(step.x, step.y));
        }
        EXPECT_EQ(g_notices.size(), c.clicked ? 1u : 0u) << c.what;
        if (c.clicked && !g_notices.empty()) {
            EXPECT_EQ(g_notices[0], (Notice{IDOK, BN_CLICKED})) << c.what;
        }
        EXPECT_EQ(SendMessageA(start, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.what << ": released look";
    }
    // The mouse presses in the cases have given the button focus.
    EXPECT_EQ(GetFocus(), start);
    // The space bar clicks on its release.
    g_notices.clear();
    // Key down only shows the pushed look; the click is sent on key up.
    SendMessageA(start, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_NE(SendMessageA(start, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_TRUE(g_notices.empty());
    SendMessageA(start, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{IDOK, BN_CLICKED}}));
    // The default push button reports both flags, the one marking a button and the one marking the
    // default button.
    EXPECT_EQ(SendMessageA(start, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(Controls, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    // WS_GROUP on "Other" starts one group. WS_GROUP on "&A" starts a second group holding A, B
    // and C. The static with WS_GROUP after them closes that group.
    HWND other = Make(kButtonClass, "Other", BS_AUTORADIOBUTTON | WS_GROUP, 10, RECT{0, 0, 50, 12});
    HWND a = Make(kButtonClass, "&A", BS_AUTORADIOBUTTON | WS_GROUP, 11, RECT{0, 20, 50, 32});
    HWND b = Make(kButtonClass, "&B", BS_AUTORADIOBUTTON, 12, RECT{0, 40, 50, 52});
    HWND c = Make(kButtonClass, "&C", BS_AUTORADIOBUTTON, 13, RECT{0, 60, 50, 72});
    Make(kStaticClass, "after", WS_GROUP, 14, RECT{0, 80, 50, 92});
    // BM_SETCHECK sets state without notifying, which is why only the two clicks appear in the
    // notice list later.
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    // A mouse press and release on B unchecks A, its group-mate, but leaves Other checked because
    // Other is in the earlier group.
    SendMessageA(b, WM_LBUTTONDOWN, 0, At(2, 2));
    SendMessageA(b, WM_LBUTTONUP, 0, At(2, 2));
    EXPECT_EQ(IsDlgButtonChecked(parent_, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 12), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 10), BST_CHECKED) << "another group is left alone";
    // BM_CLICK acts like a real click: it checks C, unchecks B, moves focus to C and sends
    // BN_CLICKED.
    SendMessageA(c, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 12), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 13), BST_CHECKED);
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(g_notices, (std::vector<Notice>{{12, BN_CLICKED}, {13, BN_CLICKED}}));
    // CheckRadioButton sets the range without clicking anything.
    g_notices.clear();
    // Checks 11 and clears the others in the range 11 to 13, sending no notices.
    CheckRadioButton(parent_, 11, 13, 11);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 11), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent_, 13), BST_UNCHECKED);
    EXPECT_TRUE(g_notices.empty());
    // An id with no control reads as 0.
    EXPECT_EQ(IsDlgButtonChecked(parent_, 999), 0u);
}

// Adds a notifying list with six entries, each ending in "\r\n". The line ends count in every
// length, so "1024*768\r\n" has 10 characters.
class ListBox : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        list_ = Make(kListBoxClass, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 1002,
                     RECT{9, 29, 108, 92});
        rowHeight_ = MeasureBaseUnits(font_).y;
        for (const char* text : {"800*600\r\n", "1024*768\r\n", "1280*720\r\n", "1280*1024\r\n", "1920*1080\r\n",
                                 "2048*768\r\n"}) {
            Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(list_, message, wParam, lParam);
    }
    // Aims at the middle of a row, below a 1-pixel border. With rowHeight_ 13, row 2 is y = 1 + 26
    // + 6 = 33.
    LPARAM Row(int row) const { return At(20, 1 + row * rowHeight_ + rowHeight_ / 2); }

    HWND list_ = nullptr;
    int rowHeight_ = 0;
};

TEST_F(ListBox, MessagesAnswerAsAListBoxDoes) {
    EXPECT_EQ(Send(LB_GETCOUNT), 6);
    // The list is unsorted, so the seventh string is appended and its index, 6, is returned.
    EXPECT_EQ(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("extra")), 6);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("1280*1024\r\n")), 3);
    EXPECT_EQ(Send(LB_GETCURSEL), 3);
    EXPECT_EQ(Send(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("1600*900\r\n")), LB_ERR);
    EXPECT_EQ(Send(LB_GETCURSEL), 3) << "a failed search keeps the selection";
    // The search starts after index 2 and matches a prefix, so index 3, "1280*1024", is found
    // first. Starting after 3, it passes 4, 5 and 6, wraps round to 0 and 1, and finds "1280*720"
    // at 2.
    EXPECT_EQ(Send(LB_FINDSTRING, 2, reinterpret_cast<LPARAM>("1280")), 3);
    EXPECT_EQ(Send(LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("1280")), 2);
    char text[32] = {};
    // The length leaves out the terminator but counts "\r\n".
    EXPECT_EQ(Send(LB_GETTEXTLEN, 1), 10);
    EXPECT_EQ(Send(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 10);
    EXPECT_STREQ(text, "1024*768\r\n");
    EXPECT_EQ(Send(LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);
    EXPECT_EQ(Send(LB_SETCURSEL, 9), LB_ERR);
    EXPECT_EQ(Send(LB_GETCURSEL), 3);
    EXPECT_EQ(Send(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    // Selecting the last of seven rows scrolls, because fewer rows fit in the list's height.
    EXPECT_EQ(Send(LB_SETCURSEL, 6), 6);
    EXPECT_GT(Send(LB_GETTOPINDEX), 0) << "the selection is scrolled into view";
    EXPECT_EQ(Send(LB_SETTOPINDEX, 0), 0);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0);
    EXPECT_EQ(Send(LB_SETTOPINDEX, 40), LB_ERR);
    EXPECT_TRUE(g_notices.empty()) << "changes made by messages are not notified";
    Send(LB_RESETCONTENT);
    EXPECT_EQ(Send(LB_GETCOUNT), 0);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
}

// Notice trace: the click on row 2, End to row 5, Home to row 0 and '1' to row 1 each notify once;
// the repeated End does not. The first click on row 3 notifies a fifth time. The double click
// sends LBN_DBLCLK, and pressing again on the selected row adds no change.
TEST_F(ListBox, KeysAndClicksSelectAndNotify) {
    constexpr Notice kChange{1002, LBN_SELCHANGE}, kDouble{1002, LBN_DBLCLK};
    Send(WM_LBUTTONDOWN, 0, Row(2));
    Send(WM_LBUTTONUP, 0, Row(2));
    EXPECT_EQ(Send(LB_GETCURSEL), 2);
    EXPECT_EQ(GetFocus(), list_);
    Send(WM_KEYDOWN, VK_END);
    EXPECT_EQ(Send(LB_GETCURSEL), 5);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 1) << "the last item scrolled into view";
    Send(WM_KEYDOWN, VK_END);  // no change, no notice
    Send(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0);
    // Type-ahead searches onward from the selection at row 0 ("800*600"). Row 1 is the first item
    // starting with '1'.
    Send(WM_KEYDOWN, '1');  // the next item starting with "1"
    EXPECT_EQ(Send(LB_GETCURSEL), 1);
    Send(WM_LBUTTONDOWN, 0, Row(3));
    Send(WM_LBUTTONUP, 0, Row(3));
    Send(WM_LBUTTONDBLCLK, 0, Row(3));
    Send(WM_LBUTTONUP, 0, Row(3));
    EXPECT_EQ(Send(LB_GETCURSEL), 3);
    EXPECT_EQ(g_notices, (std::vector<Notice>{kChange, kChange, kChange, kChange, kChange, kDouble}));
    // A click below the last item selects nothing.
    Send(LB_RESETCONTENT);
    g_notices.clear();
    // After the reset, row 1 has no item, so the press changes nothing and sends no notice.
    Send(WM_LBUTTONDOWN, 0, Row(1));
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(ListBox, ScrollBarArrowsTrackAndThumb) {
    RECT client;
    GetClientRect(list_, &client);
    // Nine pixels left of the client's right edge falls inside the vertical scroll bar. Four
    // pixels from the bottom or top hits its down or up arrow.
    const int barX = client.right - 9;
    Send(LB_SETCURSEL, 0);
    Send(WM_LBUTTONDOWN, 0, At(barX, client.bottom - 4));  // down arrow
    Send(WM_LBUTTONUP, 0, At(barX, client.bottom - 4));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 1);
    EXPECT_EQ(Send(LB_GETCURSEL), 0) << "scrolling leaves the selection alone";
    // With six rows the highest top index is 1, so a second press on the down arrow cannot scroll
    // further.
    Send(WM_LBUTTONDOWN, 0, At(barX, client.bottom - 4));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 1) << "not past the end";
    // The release lands on the up arrow and is harmless. The next press there scrolls back to 0.
    Send(WM_LBUTTONUP, 0, At(barX, 4));
    Send(WM_LBUTTONDOWN, 0, At(barX, 4));  // up arrow
    Send(WM_LBUTTONUP, 0, At(barX, 4));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0);
    // Dragging the thumb to the bottom of its track shows the end of the list.
    const int track = client.bottom - 1 - 2 * kScrollBarWidth;
    Send(WM_LBUTTONDOWN, 0, At(barX, 1 + kScrollBarWidth + 2));
    Send(WM_MOUSEMOVE, 0, At(barX, 1 + kScrollBarWidth + 2 + track));
    Send(WM_LBUTTONUP, 0, At(barX, 1 + kScrollBarWidth + 2 + track));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 1);
    // After the button is released, a move to the very top must not drag the thumb.
    Send(WM_MOUSEMOVE, 0, At(barX, 0));
    EXPECT_EQ(Send(LB_GETTOPINDEX), 1) << "released: moving does nothing";
    EXPECT_EQ(Send(LB_GETCURSEL), 0);
    EXPECT_TRUE(g_notices.empty());
}

// A list of twenty rows, five and a bit of them in view, for scrolling by wheel and by holding.
class LongListBox : public ListBox {
protected:
    // Adds "item 6" to "item 19", giving 20 rows. maxTop_ is the highest top index, the one that
    // puts the last row at the bottom of the view.
    void SetUp() override {
        ListBox::SetUp();
        for (int i = 6; i < 20; ++i) {
            const std::string text = "item " + std::to_string(i) + "\r\n";
            Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        GetClientRect(list_, &client_);
        layout_ = LayoutList(client_.right, client_.bottom, true, true, 20, rowHeight_);
        maxTop_ = 20 - layout_.rowsInView;
    }
    // The delta goes in the high word of wParam as a WORD, so -120 travels as 0xFF88. The pointer
    // is at (20, 20), inside the list.
    LRESULT Wheel(int delta) { return Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), At(20, 20)); }
    // Waits for the list's next timer (the virtual clock moves to it) and delivers it; the time it came.
    DWORD NextTimer() {
        // The lookup is limited to messages for the list window. A missing or different message
        // fails the expectations but is still dispatched.
        WaitMessage();
        MSG msg{};
        EXPECT_TRUE(PeekMessageA(&msg, list_, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, UINT{WM_TIMER});
        DispatchMessageA(&msg);
        return msg.time;
    }
    // Whether the arrow box's top-left pixel shows the pressed look (a flat shadow edge) in the
    // dialog's picture, rather than the raised one (a lit edge).
    bool ArrowLooksPressed(bool up) {
        // Paints the whole parent into a 16-bit buffer with a stride of 300. The arrow box, given
        // relative to the list, is shifted by the list's position (9, 29) from ListBox::SetUp. Any
        // colour other than the two edge colours fails the check and is printed.
        std::vector<std::uint16_t> pixels(300 * 200);
        PaintDialog(parent_, PixelTarget{pixels.data(), 300, 200, 300});
        const int top = static_cast<int>(Send(LB_GETTOPINDEX));
        const ScrollParts parts = LayoutScrollBar(layout_.bar, top, 20, layout_.rowsInView);
        const RECT& box = up ? parts.up : parts.down;
        const std::uint16_t corner = pixels[static_cast<std::size_t>((29 + box.top) * 300 + 9 + box.left)];
        EXPECT_TRUE(corner == ColorRefToR5G6B5(kShadow) || corner == ColorRefToR5G6B5(kHilight)) << corner;
        return corner == ColorRefToR5G6B5(kShadow);
    }
    int Top() { return static_cast<int>(Send(LB_GETTOPINDEX)); }

    RECT client_{};
    ListLayout layout_{};
    int maxTop_ = 0;
};

TEST_F(LongListBox, TheWheelScrollsThreeRowsANotch) {
    // Tops of 3 and 6 must not be clamped, so that the last step really tests the clamp.
    ASSERT_GT(maxTop_, 9);
    constexpr int kLastPage = -1;
    const struct {
        int delta;
        int top;
    } steps[] = {
        {-WHEEL_DELTA, 3},               // towards the user: down the list
        {-WHEEL_DELTA / 2, 3},           // half a notch is kept...
        {-WHEEL_DELTA / 2, 6},           // ...until it makes a whole one
        {2 * WHEEL_DELTA, 0},            // away from the user: back up
        {WHEEL_DELTA, 0},                // not above the first row
        {-10 * WHEEL_DELTA, kLastPage},  // not past the last page
    };
    for (const auto& step : steps) {
        Wheel(step.delta);
        EXPECT_EQ(Top(), step.top == kLastPage ? maxTop_ : step.top) << step.delta;
    }
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR) << "the wheel scrolls, it does not select";
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(LongListBox, HoldingTheDownArrowRepeatsAfterADelayWithTheArrowPressed) {
    const LPARAM downArrow = At(client_.right - 9, client_.bottom - 4);
    EXPECT_FALSE(ArrowLooksPressed(false));
    // Read before the press, so the first timer's time minus this is the delay from the press.
    const DWORD pressed = timeGetTime();
    Send(WM_LBUTTONDOWN, 0, downArrow);
    EXPECT_EQ(Top(), 1) << "the press itself scrolls one row";
    EXPECT_TRUE(ArrowLooksPressed(false));
    EXPECT_FALSE(ArrowLooksPressed(true));
    EXPECT_EQ(NextTimer() - pressed, 500u) << "the usual delay before the first repeat";
    EXPECT_EQ(Top(), 2);
    const DWORD first = timeGetTime();
    EXPECT_EQ(NextTimer() - first, 50u) << "then quick repeats";
    EXPECT_EQ(Top(), 3);
    // Off the arrow the repeats pause and it comes out; back on, they go on.
    Send(WM_MOUSEMOVE, 0, At(client_.right - 9, client_.bottom / 2));
    EXPECT_FALSE(ArrowLooksPressed(false));
    NextTimer();
    EXPECT_EQ(Top(), 3);
    Send(WM_MOUSEMOVE, 0, downArrow);
    EXPECT_TRUE(ArrowLooksPressed(false));
    while (Top() < maxTop_) {
        NextTimer();
    }
    // One more timer at the end must not move past maxTop_.
    NextTimer();
    EXPECT_EQ(Top(), maxTop_) << "it stops at the end";
    Send(WM_LBUTTONUP, 0, downArrow);
    EXPECT_FALSE(ArrowLooksPressed(false));
    // A false result from KillTimer shows that no timer with id 1 was left on the list.
    EXPECT_FALSE(KillTimer(list_, 1)) << "released: no timer is left running";
}

TEST_F(LongListBox, HoldingTheTrackPagesUntilTheThumbReachesThePointer) {
    const ScrollParts parts = LayoutScrollBar(layout_.bar, 0, 20, layout_.rowsInView);
    // One pixel under the thumb while the list is at the top, so the press pages down.
    const LPARAM belowThumb = At(client_.right - 9, parts.thumb.bottom + 1);
    Send(WM_LBUTTONDOWN, 0, belowThumb);
    EXPECT_EQ(Top(), layout_.rowsInView) << "one page";
    EXPECT_FALSE(ArrowLooksPressed(false)) << "the track has no arrow to press";
    const int after = Top();
    // After one page the thumb covers the pointer, so the two repeats leave top unchanged.
    NextTimer();
    NextTimer();
    EXPECT_EQ(Top(), after) << "the thumb has reached the pointer: no further";
    Send(WM_LBUTTONUP, 0, belowThumb);
}

TEST(DialogBox, RefusesTemplatesItCannotFind) {
    const auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    // Each refusal returns -1: an unknown numeric template, an unknown named template, and a null
    // dialog procedure. EndDialog refuses a null window.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "SETTINGS", nullptr, proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(129), nullptr, nullptr, 0), -1);
    EXPECT_FALSE(EndDialog(nullptr, 1));
}

TEST_F(ListBox, SortedListInsertsInOrder) {
    HWND sorted = Make(kListBoxClass, "", LBS_SORT, 7, RECT{0, 0, 50, 50});
    // "Apple" < "fig" < "pear" both with and without case folding, so this checks the order only,
    // not how case is compared.
    for (const char* text : {"pear", "Apple", "fig"}) {
        SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    char text[16];
    SendMessageA(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Apple");
    SendMessageA(sorted, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "pear");
}

}  // namespace
