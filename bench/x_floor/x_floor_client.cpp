// The floor a frame through X Present is measured against: the least a client does to show a whole
// new R5G6B5 frame at every refresh. Each frame is converted whole (the platform's own conversion)
// into shared memory, put into a pixmap with MIT-SHM and presented at the next refresh; the next
// frame waits for the server's CompleteNotify. It writes the time (CLOCK_MONOTONIC, microseconds)
// at which each frame's completion arrived, one a line, so that a measuring script can count the
// frames shown between two moments (scripts/measure_x_frames.sh).
// Usage: x_floor_client WIDTH HEIGHT FRAMES TIMES_FILE
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "x_floor_client: %s\n", what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        Fail("usage: x_floor_client WIDTH HEIGHT FRAMES TIMES_FILE");
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || frames <= 0) {
        Fail("WIDTH and HEIGHT must be 1 to 32767 and FRAMES positive");
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        Fail("cannot reach the X server");
    }
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (present == nullptr || present->present == 0) {
        Fail("the X server has no Present extension");
    }
    std::free(xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 2), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto w = static_cast<std::uint16_t>(width), h = static_cast<std::uint16_t>(height);

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);

    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const int id = shmget(IPC_PRIVATE, pixels * 4, IPC_CREAT | 0600);
    auto* shared = static_cast<std::uint32_t*>(id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0));
    if (shared == reinterpret_cast<std::uint32_t*>(-1)) {
        Fail("no shared memory");
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(id), 0));
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        Fail("the X server cannot attach shared memory");
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, w, h);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const xcb_present_event_t context = xcb_generate_id(c);
    xcb_present_select_input(c, context, window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);

    // A frame as the tool makes them: mostly one colour, with a bar that moves every frame.
    std::vector<std::uint16_t> frame(pixels, 0x0210);
    std::vector<std::uint64_t> shown;
    shown.reserve(static_cast<std::size_t>(frames));
    std::uint64_t lastMsc = 0;
    for (int n = 0; n < frames; ++n) {
        const int bar = (n * 8) % width;
        for (int y = 0; y < height; ++y) {
            frame[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(bar)] ^= 0xFFFF;
        }
        platform::sdl::ExpandToXrgb(frame.data(), width, height, width, shared, width);
        xcb_shm_put_image(c, pixmap, gc, w, h, 0, 0, w, h, 0, 0, screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          segment, 0);
        xcb_present_pixmap(c, window, pixmap, static_cast<std::uint32_t>(n), 0, 0, 0, 0, 0, 0, 0,
                           XCB_PRESENT_OPTION_NONE, lastMsc == 0 ? 0 : lastMsc + 1, 0, 0, 0, nullptr);
        xcb_flush(c);
        for (bool complete = false; !complete;) {
            xcb_generic_event_t* event = xcb_wait_for_event(c);
            if (event == nullptr) {
                Fail("the X server went away");
            }
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
                const auto* notify = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
                if (notify->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY &&
                    notify->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP) {
                    complete = true;
                    lastMsc = notify->msc;
                }
            }
            std::free(event);
        }
        shown.push_back(platform::sdl::MonotonicNs() / 1000);
    }
    std::FILE* out = std::fopen(argv[4], "w");
    if (out == nullptr) {
        Fail("cannot write TIMES_FILE");
    }
    for (const std::uint64_t us : shown) {
        std::fprintf(out, "%llu\n", static_cast<unsigned long long>(us));
    }
    const bool written = std::fclose(out) == 0;
    xcb_disconnect(c);
    return written ? 0 : 3;
}
