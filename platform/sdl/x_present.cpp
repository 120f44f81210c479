// The X Present path. It keeps its own connection to the X server, so the
// Present events never pass through SDL's event loop and SDL's connection is
// never used from here.
//
// Sections: the connection and its events, the window's pixel format, the
// pixel buffers, open and close, measuring the refresh, presenting.
#include "platform/sdl/x_present.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/core/frame_timing.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/x_server_kind.h"

namespace platform::sdl {

namespace {

// Two pixmaps: one may still be on the screen (flipped) while the next is filled.
constexpr int kBuffers = 2;
// How long a frame may take to be shown before the server is taken not to be answering. Generous:
// a loaded machine delays the server too, and a frame late by this much is reported unknown, not
// lost.
constexpr int kCompletionTimeoutMs = 500;
// The refresh measurement waits at most this long (50 refreshes of a 30 Hz display, and more).
constexpr int kMeasureTimeoutMs = 3000;

struct PendingPresent {
    std::uint32_t serial = 0;
    std::uint64_t present = 0;
    int buffer = 0;
};

// The whole Present path; OpenXPresent fills it, CloseXPresent empties it.
struct XPresent {
    xcb_connection_t* connection = nullptr;
    std::uint8_t presentOpcode = 0;
    xcb_window_t window = 0;
    xcb_present_event_t eventContext = 0;
    std::uint8_t depth = 0;
    int width = 0;
    int height = 0;
    xcb_gcontext_t gc = 0;
    xcb_pixmap_t pixmaps[kBuffers] = {};
    bool busy[kBuffers] = {};  // presented and not yet idle again
    int nextBuffer = 0;
    // The pixels of one frame, in the server's 32-bit format: shared memory, or our own buffer.
    std::uint32_t* pixels = nullptr;
    std::vector<std::uint32_t> ownPixels;
    int shmId = -1;
    xcb_shm_seg_t shmSegment = 0;
    std::uint32_t maxRequestBytes = 0;
    bool xwayland = false;
    std::deque<PendingPresent> pending;  // presented, not yet complete, oldest first
    std::uint32_t nextSerial = 1;
    bool haveLastMsc = false;
    std::uint64_t lastMsc = 0;
    // The refresh measurement's answers.
    bool haveMscNotify = false;
    std::uint64_t notifyMsc = 0;
    std::uint64_t notifyUst = 0;
    std::uint32_t notifySerial = 0;
};
XPresent g_x;

// ---- The connection and its events ----

timing::ShownMode ModeOf(std::uint8_t mode) {
    switch (mode) {
    case XCB_PRESENT_COMPLETE_MODE_COPY:
        return timing::ShownMode::Copy;
    case XCB_PRESENT_COMPLETE_MODE_FLIP:
        return timing::ShownMode::Flip;
    case XCB_PRESENT_COMPLETE_MODE_SKIP:
        return timing::ShownMode::Skip;
    case XCB_PRESENT_COMPLETE_MODE_SUBOPTIMAL_COPY:
        return timing::ShownMode::SuboptimalCopy;
    default:
        return timing::ShownMode::Unknown;
    }
}

void OnComplete(const xcb_present_complete_notify_event_t& event) {
    if (event.kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC) {
        if (event.serial == g_x.notifySerial) {
            g_x.haveMscNotify = true;
            g_x.notifyMsc = event.msc;
            g_x.notifyUst = event.ust;
        }
        return;
    }
    // Completions come in the order of the presents; anything older than this one is done too.
    while (!g_x.pending.empty()) {
        const PendingPresent done = g_x.pending.front();
        g_x.pending.pop_front();
        if (done.serial == event.serial) {
            g_x.haveLastMsc = true;
            g_x.lastMsc = event.msc;
            timing::FrameShown(done.present, timing::Shown{true, event.msc, event.ust, ModeOf(event.mode)});
            return;
        }
        timing::FrameShown(done.present, timing::Shown{});
    }
}

void OnIdle(const xcb_present_idle_notify_event_t& event) {
    for (int b = 0; b < kBuffers; ++b) {
        if (g_x.pixmaps[b] == event.pixmap) {
            g_x.busy[b] = false;
        }
    }
}

void HandleEvent(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension == g_x.presentOpcode) {
            if (generic->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
                OnComplete(*reinterpret_cast<const xcb_present_complete_notify_event_t*>(event));
            } else if (generic->event_type == XCB_PRESENT_EVENT_IDLE_NOTIFY) {
                OnIdle(*reinterpret_cast<const xcb_present_idle_notify_event_t*>(event));
            }
        }
    }
    std::free(event);
}

void HandleWaitingEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(g_x.connection)) {
        HandleEvent(event);
    }
}

// Handles events until done() holds; false when timeoutMs passed first or the connection broke.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
    const std::uint64_t deadline = MonotonicNs() + static_cast<std::uint64_t>(timeoutMs) * 1'000'000;
    xcb_flush(g_x.connection);
    for (;;) {
        HandleWaitingEvents();
        if (done()) {
            return true;
        }
        if (xcb_connection_has_error(g_x.connection) != 0) {
            return false;
        }
        const std::uint64_t now = MonotonicNs();
        if (now >= deadline) {
            return false;
        }
        pollfd watch{xcb_get_file_descriptor(g_x.connection), POLLIN, 0};
        poll(&watch, 1, static_cast<int>((deadline - now) / 1'000'000) + 1);
    }
}

// ---- The window's pixel format ----

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) {
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

int BitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            return formats.data->bits_per_pixel;
        }
    }
    return 0;
}

// Whether our XRGB8888 words are the window's pixels as they are: a true-colour visual with 8-bit
// channels in the usual places, 32-bit pixels, in our byte order.
bool WindowTakesXrgb(std::string* reason) {
    xcb_connection_t* c = g_x.connection;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, g_x.window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, g_x.window), nullptr);
    bool fits = false;
    if (geometry == nullptr || attributes == nullptr) {
        *reason = "the output's X window cannot be read";
    } else {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
        g_x.depth = geometry->depth;
        // Direct colour (Xvfb's default at depth 24) lays out its pixels as true colour does; its
        // colour maps are the server's business, as for every other client drawing there.
        const bool colourClass = visual != nullptr && (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                                       visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
        fits = colourClass && visual->red_mask == 0xff0000 &&
               visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff &&
               g_x.depth == 24 && BitsPerPixel(setup, g_x.depth) == 32 &&
               setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        if (!fits) {
            *reason = "the output's X window is not 24-bit true colour in 32-bit pixels (depth " +
                      std::to_string(g_x.depth) + ", " + std::to_string(BitsPerPixel(setup, g_x.depth)) +
                      "-bit pixels, visual class " + std::to_string(visual != nullptr ? visual->_class : -1) + ")";
        }
    }
    std::free(geometry);
    std::free(attributes);
    return fits;
}

// ---- The pixel buffers ----

// Shared memory for one frame, where the server offers MIT-SHM and can attach ours (it cannot over
// a network). Otherwise frames go over the connection.
bool AttachSharedMemory() {
    xcb_connection_t* c = g_x.connection;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm == nullptr || shm->present == 0) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(g_x.width) * static_cast<std::size_t>(g_x.height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(id), 1));
    // Marked for removal now: it goes when both sides have detached, even if we never get to.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(memory);
        return false;
    }
    g_x.shmId = id;
    g_x.shmSegment = segment;
    g_x.pixels = static_cast<std::uint32_t*>(memory);
    return true;
}

void MakeBuffers() {
    xcb_connection_t* c = g_x.connection;
    for (xcb_pixmap_t& pixmap : g_x.pixmaps) {
        pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, g_x.depth, pixmap, g_x.window, static_cast<std::uint16_t>(g_x.width),
                          static_cast<std::uint16_t>(g_x.height));
    }
    g_x.gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, g_x.gc, g_x.pixmaps[0], XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    if (!AttachSharedMemory()) {
        g_x.ownPixels.assign(static_cast<std::size_t>(g_x.width) * static_cast<std::size_t>(g_x.height), 0);
        g_x.pixels = g_x.ownPixels.data();
    }
    g_x.maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
}

// Puts the frame's pixels into a pixmap: one request through shared memory, or as many as the
// server's request size needs over the connection.
void UploadFrame(xcb_pixmap_t pixmap) {
    xcb_connection_t* c = g_x.connection;
    const auto w = static_cast<std::uint16_t>(g_x.width), h = static_cast<std::uint16_t>(g_x.height);
    if (g_x.shmSegment != 0) {
        xcb_shm_put_image(c, pixmap, g_x.gc, w, h, 0, 0, w, h, 0, 0, g_x.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          g_x.shmSegment, 0);
        return;
    }
    const std::uint32_t rowBytes = std::uint32_t{w} * 4;
    const std::uint32_t rowsPerRequest = std::max<std::uint32_t>(1, (g_x.maxRequestBytes - 64) / rowBytes);
    for (std::uint32_t y = 0; y < h; y += rowsPerRequest) {
        const std::uint32_t rows = std::min<std::uint32_t>(rowsPerRequest, h - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, g_x.gc, w, static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, g_x.depth, rows * rowBytes,
                      reinterpret_cast<const std::uint8_t*>(g_x.pixels + static_cast<std::size_t>(y) * w));
    }
}

void FreeBuffers() {
    xcb_connection_t* c = g_x.connection;
    if (g_x.shmSegment != 0) {
        xcb_shm_detach(c, g_x.shmSegment);
        shmdt(g_x.pixels);
    }
    for (xcb_pixmap_t pixmap : g_x.pixmaps) {
        if (pixmap != 0) {
            xcb_free_pixmap(c, pixmap);
        }
    }
    if (g_x.gc != 0) {
        xcb_free_gc(c, g_x.gc);
    }
}

}  // namespace

// ---- Open and close ----

bool OpenXPresent(std::uint32_t window, int width, int height, std::string* reason) {
    CloseXPresent();
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        *reason = "the output's size does not fit an X pixmap";
        return false;
    }
    g_x.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_x.connection) != 0) {
        *reason = "cannot reach the X server";
        CloseXPresent();
        return false;
    }
    xcb_connection_t* c = g_x.connection;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (present == nullptr || present->present == 0) {
        *reason = "the X server has no Present extension";
        CloseXPresent();
        return false;
    }
    xcb_present_query_version_reply_t* version =
        xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 2), nullptr);
    const bool versionOk = version != nullptr && version->major_version >= 1;
    std::free(version);
    if (!versionOk) {
        *reason = "the X server's Present extension does not answer";
        CloseXPresent();
        return false;
    }
    g_x.presentOpcode = present->major_opcode;
    g_x.xwayland = XServerIsXwayland(c);
    g_x.window = window;
    g_x.width = width;
    g_x.height = height;
    if (!WindowTakesXrgb(reason)) {
        CloseXPresent();
        return false;
    }
    g_x.eventContext = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_present_select_input_checked(c, g_x.eventContext, window,
                                            XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY));
    if (error != nullptr) {
        std::free(error);
        g_x.eventContext = 0;
        *reason = "the X server refused Present events for the output's window";
        CloseXPresent();
        return false;
    }
    MakeBuffers();
    return true;
}

void CloseXPresent() {
    if (g_x.connection != nullptr) {
        if (xcb_connection_has_error(g_x.connection) == 0) {
            FinishXFrames();
            FreeBuffers();
            if (g_x.eventContext != 0) {
                xcb_present_select_input(g_x.connection, g_x.eventContext, g_x.window, XCB_PRESENT_EVENT_MASK_NO_EVENT);
            }
            xcb_flush(g_x.connection);
        } else if (g_x.shmSegment != 0) {
            shmdt(g_x.pixels);
        }
        // Frames the server never answered for were still presented: they are reported unknown.
        for (const PendingPresent& left : g_x.pending) {
            timing::FrameShown(left.present, timing::Shown{});
        }
        xcb_disconnect(g_x.connection);
    }
    g_x = XPresent{};
}

bool XPresentOpen() { return g_x.connection != nullptr; }

bool XPresentSharesMemory() { return g_x.shmSegment != 0; }

bool XPresentOnXwayland() { return g_x.xwayland; }

// ---- Measuring the refresh ----

bool MeasureXRefreshPeriod(unsigned refreshes, double* periodUs) {
    if (g_x.connection == nullptr || refreshes == 0) {
        return false;
    }
    xcb_connection_t* c = g_x.connection;
    // Asks for the refresh after the next one (target 0: the next), then the one `refreshes` later.
    std::uint64_t firstMsc = 0, firstUst = 0;
    for (int step = 0; step < 2; ++step) {
        g_x.haveMscNotify = false;
        g_x.notifySerial = g_x.nextSerial++;
        xcb_present_notify_msc(c, g_x.window, g_x.notifySerial, step == 0 ? 0 : firstMsc + refreshes, 0, 0);
        if (!WaitUntil([] { return g_x.haveMscNotify; }, kMeasureTimeoutMs)) {
            return false;
        }
        if (step == 0) {
            firstMsc = g_x.notifyMsc;
            firstUst = g_x.notifyUst;
        }
    }
    if (g_x.notifyMsc <= firstMsc || g_x.notifyUst <= firstUst) {
        return false;
    }
    *periodUs = static_cast<double>(g_x.notifyUst - firstUst) / static_cast<double>(g_x.notifyMsc - firstMsc);
    return true;
}

// ---- Presenting ----

bool PresentXFrame(const std::uint16_t* pixels, int width, int height, int pitch, std::uint64_t present) {
    if (g_x.connection == nullptr) {
        return false;
    }
    xcb_connection_t* c = g_x.connection;
    // The previous frame must have been shown first: this is what paces the frames.
    if (!WaitUntil([] { return g_x.pending.empty(); }, kCompletionTimeoutMs)) {
        if (xcb_connection_has_error(c) != 0) {
            return false;
        }
        // Not shown in time (the server is starved or the window is hidden): report those frames
        // unknown and go on, rather than wait for ever.
        for (const PendingPresent& late : g_x.pending) {
            timing::FrameShown(late.present, timing::Shown{});
        }
        g_x.pending.clear();
        g_x.haveLastMsc = false;
    }
    const int buffer = g_x.nextBuffer;
    g_x.nextBuffer = (buffer + 1) % kBuffers;
    // A flipped pixmap stays on the screen until the next one is shown: wait until it is idle.
    if (!WaitUntil([buffer] { return !g_x.busy[buffer]; }, kCompletionTimeoutMs)) {
        g_x.busy[buffer] = false;
    }
    ExpandToXrgb(pixels, std::min(width, g_x.width), std::min(height, g_x.height), pitch, g_x.pixels, g_x.width);
    UploadFrame(g_x.pixmaps[buffer]);
    const PendingPresent queued{g_x.nextSerial++, present, buffer};
    // The refresh after the last one shown; with none known, the next refresh (target 0).
    const std::uint64_t target = g_x.haveLastMsc ? g_x.lastMsc + 1 : 0;
    xcb_present_pixmap(c, g_x.window, g_x.pixmaps[buffer], queued.serial, 0, 0, 0, 0, 0, 0, 0,
                       XCB_PRESENT_OPTION_NONE, target, 0, 0, 0, nullptr);
    g_x.busy[buffer] = true;
    g_x.pending.push_back(queued);
    xcb_flush(c);
    return xcb_connection_has_error(c) == 0;
}

void FinishXFrames() {
    if (g_x.connection != nullptr && xcb_connection_has_error(g_x.connection) == 0) {
        WaitUntil([] { return g_x.pending.empty(); }, kCompletionTimeoutMs);
    }
}

}  // namespace platform::sdl
