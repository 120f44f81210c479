// The X Present path. It keeps its own connection to the X server, so the
// Present events never pass through SDL's event loop and SDL's connection is
// never used from here.
//
// Only what changed reaches the server. Each pixmap remembers where the frames
// given since it was last filled differ from what it holds (the damage of the
// frames after it, kept per pixmap), and only those boxes are converted into
// it. Where the server shares memory, the pixmaps are the shared memory
// itself (MIT-SHM pixmaps): the conversion writes the pixmap and the server
// copies nothing to fill it. Rows of a box that are one colour throughout (most
// of a moving bar) are not converted at all: the server fills them from that
// colour, in requests sent before the PresentPixmap that shows them, so they are
// done before it. PresentPixmap gets the frame's own damage as its update
// region, so the server copies only that to the window.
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
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/core/backend_failure.h"
#include "platform/core/damage_region.h"
#include "platform/core/frame_timing.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/solid_rows.h"
#include "platform/sdl/x_server_kind.h"

namespace platform::sdl {

namespace {

// Two pixmaps: one may still be on the screen (flipped) while the next is filled. A server that
// copies gives the pixmap back as soon as it has copied it, and the next frame goes into that same
// pixmap, which is behind by that one frame's damage only.
constexpr int kBuffers = 2;
// How long a frame may take to be shown before the server is taken not to be answering. Generous:
// a loaded machine delays the server too, and a frame late by this much is reported unknown, not
// lost.
constexpr int kCompletionTimeoutMs = 500;
// The refresh measurement waits at most this long (50 refreshes of a 30 Hz display, and more).
constexpr int kMeasureTimeoutMs = 3000;
// Rows of one colour are filled by the server from this many pixels on. A fill costs the server a
// request (a microsecond or two) where converting costs us about a nanosecond a pixel, its memory
// new to the cache; below this, the blank rows between a line's letters are not worth a request.
constexpr long long kSolidRunPixels = 1024;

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
    DamageRegion stale[kBuffers];  // where the pixmap differs from the last frame given
    int lastBuffer = -1;  // the pixmap presented last, none yet
    // The pixels in the server's 32-bit format: with shared pixmaps, kBuffers frames, the pixmaps'
    // own memory; otherwise one frame that is put into a pixmap (shared memory or our own).
    std::uint32_t* pixels = nullptr;
    std::vector<std::uint32_t> ownPixels;
    xcb_shm_seg_t shmSegment = 0;
    bool sharedPixmaps = false;
    // The window's picture is the last frame presented (else the next frame updates all of it).
    bool windowCurrent = false;
    xcb_xfixes_region_t update = 0;  // the next PresentPixmap's update region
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
        *reason = FailureText(BackendFailure::XWindowUnreadable);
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
            *reason = FailureText(BackendFailure::XWindowNotXrgb,
                                  "depth " + std::to_string(g_x.depth) + ", " +
                                      std::to_string(BitsPerPixel(setup, g_x.depth)) + "-bit pixels, visual class " +
                                      std::to_string(visual != nullptr ? visual->_class : -1));
        }
    }
    std::free(geometry);
    std::free(attributes);
    return fits;
}

// ---- The pixel buffers ----

// Shared memory of `bytes`, where the server offers MIT-SHM and can attach ours (it cannot over a
// network). Otherwise frames go over the connection.
// The server writes into it only as pixmaps made of it (writable then, read-only otherwise).
bool AttachSharedMemory(std::size_t bytes, bool writable) {
    xcb_connection_t* c = g_x.connection;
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
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(id), writable ? 0 : 1));
    // Marked for removal now: it goes when both sides have detached, even if we never get to.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(memory);
        return false;
    }
    g_x.shmSegment = segment;
    g_x.pixels = static_cast<std::uint32_t*>(memory);
    return true;
}

std::size_t FramePixels() { return static_cast<std::size_t>(g_x.width) * static_cast<std::size_t>(g_x.height); }

// Whether the server makes pixmaps of shared memory in our pixel layout.
bool ServerSharesPixmaps() {
    xcb_connection_t* c = g_x.connection;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool shares = version != nullptr && version->shared_pixmaps != 0 &&
                        version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
    std::free(version);
    return shares;
}

// The pixmaps made of one shared segment; false, with nothing kept, when the server refuses.
bool MakeSharedPixmaps() {
    xcb_connection_t* c = g_x.connection;
    if (!ServerSharesPixmaps() || !AttachSharedMemory(FramePixels() * 4 * kBuffers, true)) {
        return false;
    }
    const auto w = static_cast<std::uint16_t>(g_x.width), h = static_cast<std::uint16_t>(g_x.height);
    bool made = true;
    for (int b = 0; b < kBuffers; ++b) {
        g_x.pixmaps[b] = xcb_generate_id(c);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_shm_create_pixmap_checked(c, g_x.pixmaps[b], g_x.window, w, h, g_x.depth, g_x.shmSegment,
                                             static_cast<std::uint32_t>(FramePixels() * 4 * static_cast<std::size_t>(b))));
        if (error != nullptr) {
            std::free(error);
            g_x.pixmaps[b] = 0;
            made = false;
        }
    }
    if (!made) {
        for (xcb_pixmap_t& pixmap : g_x.pixmaps) {
            if (pixmap != 0) {
                xcb_free_pixmap(c, pixmap);
                pixmap = 0;
            }
        }
        xcb_shm_detach(c, g_x.shmSegment);
        shmdt(g_x.pixels);
        g_x.shmSegment = 0;
        g_x.pixels = nullptr;
    }
    return made;
}

void MakeBuffers() {
    xcb_connection_t* c = g_x.connection;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    const bool haveShm = shm != nullptr && shm->present != 0;
    g_x.sharedPixmaps = haveShm && MakeSharedPixmaps();
    for (int b = 0; b < kBuffers; ++b) {
        if (!g_x.sharedPixmaps) {
            g_x.pixmaps[b] = xcb_generate_id(c);
            xcb_create_pixmap(c, g_x.depth, g_x.pixmaps[b], g_x.window, static_cast<std::uint16_t>(g_x.width),
                              static_cast<std::uint16_t>(g_x.height));
        }
        g_x.stale[b].Clear();
        g_x.stale[b].Add(PixelBox{0, 0, g_x.width, g_x.height});
    }
    g_x.gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, g_x.gc, g_x.pixmaps[0], XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    if (!g_x.sharedPixmaps && !(haveShm && AttachSharedMemory(FramePixels() * 4, false))) {
        g_x.ownPixels.assign(FramePixels(), 0);
        g_x.pixels = g_x.ownPixels.data();
    }
    g_x.maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
    // The update region needs XFixes, which the Present extension itself is built on.
    xcb_xfixes_query_version_reply_t* xfixes =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 2, 0), nullptr);
    if (xfixes != nullptr) {
        g_x.update = xcb_generate_id(c);
        xcb_xfixes_create_region(c, g_x.update, 0, nullptr);
    }
    std::free(xfixes);
    g_x.windowCurrent = false;
}

// The frame's pixels for one pixmap, in the server's format.
std::uint32_t* BufferPixels(int buffer) {
    return g_x.sharedPixmaps ? g_x.pixels + FramePixels() * static_cast<std::size_t>(buffer) : g_x.pixels;
}

// Puts a box of the converted pixels into a pixmap: one request through shared memory, or as many
// as the server's request size needs over the connection. Shared pixmaps need none.
void UploadBox(xcb_pixmap_t pixmap, const PixelBox& box) {
    if (g_x.sharedPixmaps) {
        return;
    }
    xcb_connection_t* c = g_x.connection;
    const auto w = static_cast<std::uint16_t>(g_x.width), h = static_cast<std::uint16_t>(g_x.height);
    const auto bw = static_cast<std::uint16_t>(box.right - box.left);
    if (g_x.shmSegment != 0) {
        xcb_shm_put_image(c, pixmap, g_x.gc, w, h, static_cast<std::uint16_t>(box.left),
                          static_cast<std::uint16_t>(box.top), bw, static_cast<std::uint16_t>(box.bottom - box.top),
                          static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top), g_x.depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, g_x.shmSegment, 0);
        return;
    }
    // Over the connection a row of the box goes as its own words: put_image takes them packed.
    const std::uint32_t rowBytes = std::uint32_t{bw} * 4;
    const std::uint32_t rowsPerRequest = std::max<std::uint32_t>(1, (g_x.maxRequestBytes - 64) / rowBytes);
    std::vector<std::uint32_t> packed;
    for (std::uint32_t y = static_cast<std::uint32_t>(box.top); y < static_cast<std::uint32_t>(box.bottom);
         y += rowsPerRequest) {
        const std::uint32_t rows = std::min<std::uint32_t>(rowsPerRequest, static_cast<std::uint32_t>(box.bottom) - y);
        packed.resize(static_cast<std::size_t>(rows) * bw);
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::memcpy(packed.data() + static_cast<std::size_t>(r) * bw,
                        g_x.pixels + static_cast<std::size_t>(y + r) * w + static_cast<std::size_t>(box.left), rowBytes);
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, g_x.gc, bw, static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(y), 0, g_x.depth, rows * rowBytes,
                      reinterpret_cast<const std::uint8_t*>(packed.data()));
    }
}

// Fills the runs of one colour into a pixmap on the server: a request per colour, every box of that
// colour in it. Sent on our connection before the PresentPixmap, the fills are done before the
// server shows the pixmap or hands it back.
void FillSolidRuns(xcb_pixmap_t pixmap, std::vector<SolidRun>* runs) {
    xcb_connection_t* c = g_x.connection;
    std::sort(runs->begin(), runs->end(),
              [](const SolidRun& a, const SolidRun& b) { return a.colour < b.colour; });
    const std::size_t perRequest = std::max<std::size_t>(1, (g_x.maxRequestBytes - 16) / sizeof(xcb_rectangle_t));
    std::vector<xcb_rectangle_t> rectangles;
    for (std::size_t first = 0; first < runs->size();) {
        const std::uint16_t colour = (*runs)[first].colour;
        rectangles.clear();
        std::size_t next = first;
        for (; next < runs->size() && (*runs)[next].colour == colour; ++next) {
            const PixelBox& box = (*runs)[next].box;
            rectangles.push_back(xcb_rectangle_t{static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                                                 static_cast<std::uint16_t>(box.right - box.left),
                                                 static_cast<std::uint16_t>(box.bottom - box.top)});
        }
        const std::uint32_t xrgb = XrgbWord(colour);
        xcb_change_gc(c, g_x.gc, XCB_GC_FOREGROUND, &xrgb);
        for (std::size_t at = 0; at < rectangles.size(); at += perRequest) {
            xcb_poly_fill_rectangle(c, pixmap, g_x.gc,
                                    static_cast<std::uint32_t>(std::min(perRequest, rectangles.size() - at)),
                                    rectangles.data() + at);
        }
        first = next;
    }
}

void FreeBuffers() {
    xcb_connection_t* c = g_x.connection;
    for (xcb_pixmap_t pixmap : g_x.pixmaps) {
        if (pixmap != 0) {
            xcb_free_pixmap(c, pixmap);
        }
    }
    if (g_x.gc != 0) {
        xcb_free_gc(c, g_x.gc);
    }
    if (g_x.update != 0) {
        xcb_xfixes_destroy_region(c, g_x.update);
    }
    if (g_x.shmSegment != 0) {
        xcb_shm_detach(c, g_x.shmSegment);
        shmdt(g_x.pixels);
    }
}

}  // namespace

// ---- Open and close ----

bool OpenXPresent(std::uint32_t window, int width, int height, std::string* reason) {
    CloseXPresent();
    // Whatever was made before the failure is undone.
    const auto fail = [reason](BackendFailure failure) {
        *reason = FailureText(failure);
        CloseXPresent();
        return false;
    };
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        return fail(BackendFailure::XPixmapTooSmall);
    }
    g_x.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_x.connection) != 0) {
        return fail(BackendFailure::XServerUnreachable);
    }
    xcb_connection_t* c = g_x.connection;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (present == nullptr || present->present == 0) {
        return fail(BackendFailure::NoPresentExtension);
    }
    xcb_present_query_version_reply_t* version =
        xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 2), nullptr);
    const bool versionOk = version != nullptr && version->major_version >= 1;
    std::free(version);
    if (!versionOk) {
        return fail(BackendFailure::PresentSilent);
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
        return fail(BackendFailure::PresentEventsRefused);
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

bool PresentXFrame(const PixelView& frame, const std::vector<PixelBox>& damage, std::uint64_t present) {
    if (g_x.connection == nullptr) {
        return false;
    }
    xcb_connection_t* c = g_x.connection;
    // The frame's damage told into runs of one colour and the rest now, while the pixels just drawn
    // are in the cache: after the wait below other work has pushed them out, and each row of a tall
    // narrow box is a page of its own to bring back.
    const PixelBox whole{0, 0, g_x.width, g_x.height};
    const PixelBox given{0, 0, std::min(frame.width, g_x.width), std::min(frame.height, g_x.height)};
    std::vector<SolidRun> solid;
    std::vector<PixelBox> rest;
    for (const PixelBox& box : damage) {
        SplitSolidRows(frame, BoxIntersection(box, given), kSolidRunPixels, &solid, &rest);
    }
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
        g_x.windowCurrent = false;
    }
    // The pixmap presented last when the server is done with it (it copied it), else the other one.
    const int buffer = g_x.lastBuffer >= 0 && !g_x.busy[g_x.lastBuffer] ? g_x.lastBuffer : (g_x.lastBuffer + 1) % kBuffers;
    g_x.lastBuffer = buffer;
    // A flipped pixmap stays on the screen until the next one is shown: wait until it is idle.
    if (!WaitUntil([buffer] { return !g_x.busy[buffer]; }, kCompletionTimeoutMs)) {
        g_x.busy[buffer] = false;
    }
    // Every pixmap is now behind by this frame's damage; this one is brought up to the frame. A
    // pixmap that held the last frame given is behind by exactly that damage, split above;
    // otherwise its boxes are split now.
    const bool sameSize = frame.width == g_x.width && frame.height == g_x.height;
    const bool behindByThisFrame = sameSize && g_x.stale[buffer].Empty();
    for (DamageRegion& stale : g_x.stale) {
        AddFrameDamage(&stale, damage, whole, sameSize);
    }
    if (!behindByThisFrame) {
        solid.clear();
        rest.clear();
        for (const PixelBox& box : g_x.stale[buffer].Boxes()) {
            SplitSolidRows(frame, BoxIntersection(box, given), kSolidRunPixels, &solid, &rest);
        }
    }
    for (const PixelBox& inside : rest) {
        ExpandBoxToXrgb(frame, inside, BufferPixels(buffer), g_x.width);
        UploadBox(g_x.pixmaps[buffer], inside);
    }
    FillSolidRuns(g_x.pixmaps[buffer], &solid);
    g_x.stale[buffer].Clear();
    const PendingPresent queued{g_x.nextSerial++, present, buffer};
    // The refresh after the last one shown; with none known, the next refresh (target 0).
    const std::uint64_t target = g_x.haveLastMsc ? g_x.lastMsc + 1 : 0;
    // The server copies only the frame's damage to a window that shows the frame before it.
    xcb_xfixes_region_t update = XCB_NONE;
    if (g_x.update != 0 && g_x.windowCurrent && sameSize) {
        std::vector<xcb_rectangle_t> rectangles;
        for (const PixelBox& box : damage) {
            const PixelBox inside = BoxIntersection(box, whole);
            if (!inside.Empty()) {
                rectangles.push_back(xcb_rectangle_t{static_cast<std::int16_t>(inside.left), static_cast<std::int16_t>(inside.top),
                                                     static_cast<std::uint16_t>(inside.right - inside.left),
                                                     static_cast<std::uint16_t>(inside.bottom - inside.top)});
            }
        }
        xcb_xfixes_set_region(c, g_x.update, static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
        update = g_x.update;
    }
    xcb_present_pixmap(c, g_x.window, g_x.pixmaps[buffer], queued.serial, 0, update, 0, 0, 0, 0, 0,
                       XCB_PRESENT_OPTION_NONE, target, 0, 0, 0, nullptr);
    g_x.windowCurrent = true;
    g_x.busy[buffer] = true;
    g_x.pending.push_back(queued);
    xcb_flush(c);
    return xcb_connection_has_error(c) == 0;
}

void ForgetXWindowPicture() { g_x.windowCurrent = false; }

void FinishXFrames() {
    if (g_x.connection != nullptr && xcb_connection_has_error(g_x.connection) == 0) {
        WaitUntil([] { return g_x.pending.empty(); }, kCompletionTimeoutMs);
    }
}

}  // namespace platform::sdl
