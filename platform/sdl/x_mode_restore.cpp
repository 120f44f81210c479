// RememberXModes, ForgetXModes and CheckServerAndRestoreModes: the CRTCs as they were before the
// output's mode switch, noted and set back through XCB's RandR over connections of our own, never
// SDL's (which is the one that broke).
#include "platform/sdl/x_mode_restore.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace platform::sdl {

namespace {

struct CrtcState {
    xcb_randr_crtc_t crtc = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    xcb_randr_mode_t mode = 0;
    std::uint16_t rotation = 0;
    std::vector<xcb_randr_output_t> outputs;

    bool operator==(const CrtcState&) const = default;
};

// The screen's size: SDL shrinks it to the mode it switches to.
struct ScreenSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t widthMm = 0;
    std::uint16_t heightMm = 0;
};

// Owned by RememberXModes and ForgetXModes: the screen and its CRTCs before the output's first
// mode switch.
struct NotedModes {
    bool switching = false;  // the output switches the mode (whether or not the note could be made)
    bool held = false;
    ScreenSize screen;
    std::vector<CrtcState> crtcs;
};
NotedModes g_noted;

// The first screen's root window on a connection that works and knows RandR 1.3, and the screen's
// size when the connection was made; 0 otherwise.
xcb_window_t RandrRoot(xcb_connection_t* c, ScreenSize* size) {
    if (xcb_connection_has_error(c) != 0) {
        return 0;
    }
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0) {
        return 0;
    }
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr);
    const bool recent = version != nullptr && (version->major_version > 1 || version->minor_version >= 3);
    std::free(version);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!recent || screen.rem == 0) {
        return 0;
    }
    *size = ScreenSize{screen.data->width_in_pixels, screen.data->height_in_pixels,
                       screen.data->width_in_millimeters, screen.data->height_in_millimeters};
    return screen.data->root;
}

// Every CRTC as it is now, and the configuration time a change must name; false when the server
// does not say.
bool ReadCrtcs(xcb_connection_t* c, xcb_window_t root, std::vector<CrtcState>* crtcs, xcb_timestamp_t* configTime) {
    xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr);
    if (resources == nullptr) {
        return false;
    }
    *configTime = resources->config_timestamp;
    const xcb_randr_crtc_t* ids = xcb_randr_get_screen_resources_current_crtcs(resources);
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources);
    bool whole = true;
    crtcs->clear();
    for (int i = 0; i < count && whole; ++i) {
        xcb_randr_get_crtc_info_reply_t* info =
            xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, ids[i], *configTime), nullptr);
        if (info == nullptr) {
            whole = false;
            break;
        }
        const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info);
        crtcs->push_back(CrtcState{ids[i], info->x, info->y, info->mode, info->rotation,
                                   std::vector<xcb_randr_output_t>(
                                       outputs, outputs + xcb_randr_get_crtc_info_outputs_length(info))});
        std::free(info);
    }
    std::free(resources);
    return whole;
}

bool SetScreenSize(xcb_connection_t* c, xcb_window_t root, const ScreenSize& size) {
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_randr_set_screen_size_checked(c, root, size.width, size.height, size.widthMm, size.heightMm));
    const bool set = error == nullptr;
    std::free(error);
    return set;
}

// Sets the noted screen size and every noted CRTC that differs from its note back; Restored when
// any was, NothingToRestore when none differed. The screen first grows to hold both the CRTCs as
// they are and as they were (a CRTC must fit the screen at every step), then takes its noted size.
XServerAfterLoss SetNotedModesBack(xcb_connection_t* c, const NotedModes& noted) {
    ScreenSize screen;
    const xcb_window_t root = RandrRoot(c, &screen);
    std::vector<CrtcState> now;
    xcb_timestamp_t configTime = 0;
    if (root == 0 || !ReadCrtcs(c, root, &now, &configTime)) {
        return XServerAfterLoss::NotRestored;
    }
    bool changed = false;
    const ScreenSize wanted = noted.screen;
    ScreenSize both = screen;
    if (wanted.width > both.width || wanted.height > both.height) {
        both.width = std::max(wanted.width, both.width);
        both.height = std::max(wanted.height, both.height);
        both.widthMm = std::max(wanted.widthMm, both.widthMm);
        both.heightMm = std::max(wanted.heightMm, both.heightMm);
        if (!SetScreenSize(c, root, both)) {
            return XServerAfterLoss::NotRestored;
        }
        changed = true;
    }
    for (const CrtcState& was : noted.crtcs) {
        if (std::find(now.begin(), now.end(), was) != now.end()) {
            continue;
        }
        xcb_randr_set_crtc_config_reply_t* reply = xcb_randr_set_crtc_config_reply(
            c,
            xcb_randr_set_crtc_config(c, was.crtc, XCB_CURRENT_TIME, configTime, was.x, was.y, was.mode, was.rotation,
                                      static_cast<std::uint32_t>(was.outputs.size()), was.outputs.data()),
            nullptr);
        const bool set = reply != nullptr && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
        std::free(reply);
        if (!set) {
            return XServerAfterLoss::NotRestored;
        }
        changed = true;
    }
    if (both.width != wanted.width || both.height != wanted.height) {
        if (!SetScreenSize(c, root, wanted)) {
            return XServerAfterLoss::NotRestored;
        }
        changed = true;
    }
    return changed ? XServerAfterLoss::Restored : XServerAfterLoss::NothingToRestore;
}

}  // namespace

void RememberXModes() {
    if (g_noted.held) {
        return;
    }
    g_noted.switching = true;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = RandrRoot(c, &g_noted.screen);
    xcb_timestamp_t configTime = 0;
    g_noted.held = root != 0 && ReadCrtcs(c, root, &g_noted.crtcs, &configTime);
    xcb_disconnect(c);
}

void ForgetXModes() { g_noted = NotedModes{}; }

XServerAfterLoss CheckServerAndRestoreModes(int timeoutMs) {
    // On a thread of its own: a server that accepts a connection but never answers it (stopped,
    // or ending) must not keep the run from ending. The thread is left behind then; the process
    // ends right after.
    struct Attempt {
        std::atomic<bool> connected{false};
        std::promise<XServerAfterLoss> result;
    };
    auto attempt = std::make_shared<Attempt>();
    std::future<XServerAfterLoss> done = attempt->result.get_future();
    std::thread([attempt, noted = g_noted] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c) != 0) {
            xcb_disconnect(c);
            attempt->result.set_value(XServerAfterLoss::Gone);
            return;
        }
        attempt->connected = true;
        const XServerAfterLoss outcome = noted.held        ? SetNotedModesBack(c, noted)
                                         : noted.switching ? XServerAfterLoss::NotRestored  // nothing to restore to
                                                           : XServerAfterLoss::NothingToRestore;
        xcb_disconnect(c);
        attempt->result.set_value(outcome);
    }).detach();
    if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready) {
        return done.get();
    }
    return attempt->connected ? XServerAfterLoss::NotRestored : XServerAfterLoss::Gone;
}

}  // namespace platform::sdl
