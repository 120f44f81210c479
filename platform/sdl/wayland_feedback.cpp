// The Wayland feedback path. It shares SDL's connection to the compositor but
// keeps its own event queue: its registry, buffers, frame callbacks and
// feedback objects all live on that queue, and only this file dispatches it.
//
// Sections: the state, clocks and names, the queue, the globals, the buffers,
// feedback, open and close, presenting.
#include "platform/sdl/wayland_feedback.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <list>

#include "platform/core/backend_failure.h"
#include "platform/core/damage_region.h"
#include "platform/core/frame_timing.h"
#include "platform/sdl/sdl_internal.h"
#include "presentation-time-client-protocol.h"

namespace platform::sdl {

namespace {

// Three buffers: one on the screen, one committed and waiting for its refresh, one being filled.
constexpr int kBuffers = 3;
// How long a commit may wait for the compositor (frame callback, a free buffer) before going on:
// a hidden surface gets no frame callbacks, and a loaded machine delays the compositor too.
constexpr int kWaitTimeoutMs = 500;
// At close, how long the last frames' feedback is waited for.
constexpr int kCloseTimeoutMs = 200;

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;   // attached and not yet released by the compositor
    DamageRegion stale;  // where it differs from the last frame given
};

// One commit's feedback on its way.
struct PendingFeedback {
    struct wp_presentation_feedback* feedback = nullptr;
    std::uint64_t present = 0;
};

// ---- The state ----

// The whole Wayland path; OpenWaylandFeedback fills it, CloseWaylandFeedback empties it.
struct WaylandPath {
    wl_display* display = nullptr;  // SDL's
    wl_surface* surface = nullptr;  // SDL's
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;  // a wrapper of SDL's display whose new objects use our queue
    wl_surface* surfaceOnQueue = nullptr;  // likewise for the surface's frame callbacks
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    wp_presentation* presentation = nullptr;
    bool haveClock = false;
    std::uint32_t clockId = CLOCK_MONOTONIC;
    int width = 0;
    int height = 0;
    int poolFd = -1;
    void* memory = nullptr;
    std::size_t bytes = 0;
    wl_shm_pool* pool = nullptr;
    Buffer buffers[kBuffers];
    wl_callback* frameCallback = nullptr;  // the last commit's; null once the compositor answered
    std::list<PendingFeedback> pending;    // oldest first
    double refreshUs = 0;
    // What the feedback said so far, for the log's label.
    bool seenPresented = false;
    std::uint32_t firstFlags = 0;
    bool clockUnreadable = false;
};
WaylandPath g_w;

// ---- Clocks and names ----

std::int64_t ReadClockNs(clockid_t clock, bool* ok) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        *ok = false;
        return 0;
    }
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::string ClockName(std::uint32_t clockId) {
    switch (clockId) {
    case CLOCK_REALTIME:
        return "CLOCK_REALTIME";
    case CLOCK_MONOTONIC:
        return "CLOCK_MONOTONIC";
    case CLOCK_MONOTONIC_RAW:
        return "CLOCK_MONOTONIC_RAW";
    case CLOCK_BOOTTIME:
        return "CLOCK_BOOTTIME";
    case CLOCK_TAI:
        return "CLOCK_TAI";
    default:
        return "clock " + std::to_string(clockId);
    }
}

bool ClockOffsetNs(std::uint32_t clockId, std::int64_t* offsetNs) {
    if (clockId == CLOCK_MONOTONIC) {
        *offsetNs = 0;
        return true;
    }
    // The other clock read between two reads of ours: the offset is good to the time between them,
    // a microsecond or less. Read now, it holds for a time the compositor took moments ago (the
    // two clocks drift apart by parts per million at most).
    bool ok = true;
    const std::int64_t before = ReadClockNs(CLOCK_MONOTONIC, &ok);
    const std::int64_t other = ReadClockNs(static_cast<clockid_t>(clockId), &ok);
    const std::int64_t after = ReadClockNs(CLOCK_MONOTONIC, &ok);
    if (!ok) {
        return false;
    }
    *offsetNs = before + (after - before) / 2 - other;
    return true;
}

namespace {

// ---- The queue ----

// Dispatches our queue until done() holds; false when timeoutMs passed first or the connection
// broke. Reading follows libwayland's prepare/read protocol, so events for SDL's queue that arrive
// meanwhile are queued there for SDL's own dispatch.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
    const std::uint64_t deadline = MonotonicNs() + static_cast<std::uint64_t>(timeoutMs) * 1'000'000;
    for (;;) {
        if (wl_display_dispatch_queue_pending(g_w.display, g_w.queue) < 0) {
            return false;
        }
        if (done()) {
            return true;
        }
        const std::uint64_t now = MonotonicNs();
        if (now >= deadline || wl_display_get_error(g_w.display) != 0) {
            return false;
        }
        if (wl_display_prepare_read_queue(g_w.display, g_w.queue) != 0) {
            continue;  // events arrived on our queue meanwhile: dispatch them first
        }
        // A full socket would make the flush fail with EAGAIN: the requests go with the next one.
        if (wl_display_flush(g_w.display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(g_w.display);
            return false;
        }
        pollfd watch{wl_display_get_fd(g_w.display), POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>((deadline - now) / 1'000'000) + 1);
        if (ready > 0 && (watch.revents & POLLIN) != 0) {
            if (wl_display_read_events(g_w.display) < 0) {
                return false;
            }
        } else {
            wl_display_cancel_read(g_w.display);
        }
    }
}

// ---- The globals ----

void OnClockId(void*, wp_presentation*, std::uint32_t clockId) {
    g_w.haveClock = true;
    g_w.clockId = clockId;
}

const wp_presentation_listener kPresentationListener = {OnClockId};

void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && g_w.shm == nullptr) {
        g_w.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && g_w.presentation == nullptr) {
        g_w.presentation = static_cast<wp_presentation*>(wl_registry_bind(registry, name, &wp_presentation_interface, 1));
        wp_presentation_add_listener(g_w.presentation, &kPresentationListener, nullptr);
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// ---- The buffers ----

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {OnRelease};

bool MakeBuffers(std::string* reason) {
    const std::size_t stride = static_cast<std::size_t>(g_w.width) * 4;
    const std::size_t one = stride * static_cast<std::size_t>(g_w.height);
    g_w.bytes = one * kBuffers;
    if (g_w.bytes > static_cast<std::size_t>(INT32_MAX)) {
        *reason = FailureText(BackendFailure::WaylandPoolTooSmall);
        return false;
    }
    g_w.poolFd = memfd_create("ostrivan-frames", MFD_CLOEXEC);
    if (g_w.poolFd < 0 || ftruncate(g_w.poolFd, static_cast<off_t>(g_w.bytes)) != 0) {
        *reason = FailureText(BackendFailure::SharedMemoryNotMade, std::strerror(errno));
        return false;
    }
    g_w.memory = mmap(nullptr, g_w.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, g_w.poolFd, 0);
    if (g_w.memory == MAP_FAILED) {
        g_w.memory = nullptr;
        *reason = FailureText(BackendFailure::SharedMemoryNotMapped, std::strerror(errno));
        return false;
    }
    g_w.pool = wl_shm_create_pool(g_w.shm, g_w.poolFd, static_cast<std::int32_t>(g_w.bytes));
    for (int b = 0; b < kBuffers; ++b) {
        Buffer& buffer = g_w.buffers[b];
        const std::size_t offset = one * static_cast<std::size_t>(b);
        buffer.buffer = wl_shm_pool_create_buffer(g_w.pool, static_cast<std::int32_t>(offset), g_w.width, g_w.height,
                                                  static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        buffer.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(g_w.memory) + offset);
        buffer.stale.Add(PixelBox{0, 0, g_w.width, g_w.height});
        wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    }
    return true;
}

// Undoes what was made: the path is taken down from whatever point its opening reached.
template <typename Object, typename Destroy>
void DestroyIfMade(Object* object, Destroy destroy) {
    if (object != nullptr) {
        destroy(object);
    }
}

void FreeBuffers() {
    for (Buffer& buffer : g_w.buffers) {
        DestroyIfMade(buffer.buffer, wl_buffer_destroy);
        buffer = Buffer{};
    }
    DestroyIfMade(g_w.pool, wl_shm_pool_destroy);
    if (g_w.memory != nullptr) {
        munmap(g_w.memory, g_w.bytes);
    }
    if (g_w.poolFd >= 0) {
        close(g_w.poolFd);
    }
    g_w.pool = nullptr;
    g_w.memory = nullptr;
    g_w.poolFd = -1;
}

// ---- Feedback ----

PendingFeedback* FindPending(struct wp_presentation_feedback* feedback) {
    for (PendingFeedback& entry : g_w.pending) {
        if (entry.feedback == feedback) {
            return &entry;
        }
    }
    return nullptr;
}

// Reports one commit's outcome and forgets its feedback object (which the event destroyed).
void Settle(struct wp_presentation_feedback* feedback, const timing::Shown& shown) {
    PendingFeedback* entry = FindPending(feedback);
    if (entry == nullptr) {
        return;
    }
    const std::uint64_t present = entry->present;
    wp_presentation_feedback_destroy(feedback);
    g_w.pending.remove_if([feedback](const PendingFeedback& e) { return e.feedback == feedback; });
    timing::FrameShown(present, shown);
}

void OnSyncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}

void OnPresented(void*, struct wp_presentation_feedback* feedback, std::uint32_t secHi, std::uint32_t secLo,
                 std::uint32_t nsec, std::uint32_t refreshNs, std::uint32_t seqHi, std::uint32_t seqLo,
                 std::uint32_t flags) {
    const std::int64_t timeNs = static_cast<std::int64_t>((std::uint64_t{secHi} << 32) | secLo) * 1'000'000'000 +
                                static_cast<std::int64_t>(nsec);
    std::int64_t offsetNs = 0;
    if (!ClockOffsetNs(g_w.clockId, &offsetNs)) {
        // Never mixed silently: the label says these times are in the compositor's own clock.
        g_w.clockUnreadable = true;
        offsetNs = 0;
    }
    const std::int64_t monotonicNs = timeNs + offsetNs;
    const std::uint64_t seq = (std::uint64_t{seqHi} << 32) | seqLo;
    const bool first = !g_w.seenPresented;
    if (first) {
        g_w.seenPresented = true;
        g_w.firstFlags = flags;
    }
    if (refreshNs != 0) {
        g_w.refreshUs = refreshNs / 1000.0;
    }
    if (first) {
        // Before the first frame reaches the log: its `#` lines then say what this frame showed.
        timing::RefineOutput(WaylandTimesLabel(), g_w.refreshUs, "reported by the compositor with the first frame");
    }
    // A refresh count of zero means the output has none (the protocol's rule), not refresh 0.
    Settle(feedback, timing::Shown{.known = true,
                                   .msc = seq,
                                   .ustUs = monotonicNs > 0 ? static_cast<std::uint64_t>(monotonicNs) / 1000 : 0,
                                   .mode = timing::ShownMode::Feedback,
                                   .haveMsc = seq != 0,
                                   .feedbackFlags = flags});
}

void OnDiscarded(void*, struct wp_presentation_feedback* feedback) {
    Settle(feedback, timing::Shown{.mode = timing::ShownMode::Discarded});
}

const wp_presentation_feedback_listener kFeedbackListener = {OnSyncOutput, OnPresented, OnDiscarded};

void OnFrameDone(void*, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    if (g_w.frameCallback == callback) {
        g_w.frameCallback = nullptr;
    }
}

const wl_callback_listener kFrameListener = {OnFrameDone};

}  // namespace

// ---- Open and close ----

bool OpenWaylandFeedback(wl_display* display, wl_surface* surface, int width, int height, std::string* reason) {
    CloseWaylandFeedback();
    // Whatever was made before the failure is undone.
    const auto fail = [reason](BackendFailure failure) {
        *reason = FailureText(failure);
        CloseWaylandFeedback();
        return false;
    };
    if (display == nullptr || surface == nullptr) {
        return fail(BackendFailure::NoWaylandSurface);
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return fail(BackendFailure::WaylandBufferTooSmall);
    }
    g_w.display = display;
    g_w.surface = surface;
    g_w.width = width;
    g_w.height = height;
    g_w.queue = wl_display_create_queue(display);
    g_w.displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    g_w.surfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    if (g_w.queue == nullptr || g_w.displayOnQueue == nullptr || g_w.surfaceOnQueue == nullptr) {
        return fail(BackendFailure::WaylandQueueNotMade);
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(g_w.displayOnQueue), g_w.queue);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(g_w.surfaceOnQueue), g_w.queue);
    g_w.registry = wl_display_get_registry(g_w.displayOnQueue);
    wl_registry_add_listener(g_w.registry, &kRegistryListener, nullptr);
    // The first round trip lists the globals; the second brings the presentation clock's id.
    if (wl_display_roundtrip_queue(display, g_w.queue) < 0 || wl_display_roundtrip_queue(display, g_w.queue) < 0) {
        return fail(BackendFailure::CompositorSilent);
    }
    if (g_w.presentation == nullptr) {
        return fail(BackendFailure::NoPresentationFeedback);
    }
    if (g_w.shm == nullptr) {
        return fail(BackendFailure::NoWaylandSharedMemory);
    }
    if (!g_w.haveClock) {
        return fail(BackendFailure::NoPresentationClock);
    }
    if (!MakeBuffers(reason)) {
        CloseWaylandFeedback();
        return false;
    }
    return true;
}

void CloseWaylandFeedback() {
    if (g_w.display != nullptr && g_w.queue != nullptr && wl_display_get_error(g_w.display) == 0) {
        WaitUntil([] { return g_w.pending.empty(); }, kCloseTimeoutMs);
    }
    // Commits the compositor never answered for were still made: they are reported unknown.
    for (const PendingFeedback& left : g_w.pending) {
        wp_presentation_feedback_destroy(left.feedback);
        timing::FrameShown(left.present, timing::Shown{});
    }
    g_w.pending.clear();
    DestroyIfMade(g_w.frameCallback, wl_callback_destroy);
    if (g_w.surface != nullptr && g_w.memory != nullptr) {
        // The surface is SDL's again: it shows nothing of ours once our buffers are gone.
        wl_surface_attach(g_w.surface, nullptr, 0, 0);
        wl_surface_commit(g_w.surface);
    }
    FreeBuffers();
    DestroyIfMade(g_w.presentation, wp_presentation_destroy);
    DestroyIfMade(g_w.shm, wl_shm_destroy);
    DestroyIfMade(g_w.registry, wl_registry_destroy);
    DestroyIfMade(g_w.surfaceOnQueue, wl_proxy_wrapper_destroy);
    DestroyIfMade(g_w.displayOnQueue, wl_proxy_wrapper_destroy);
    if (g_w.display != nullptr) {
        wl_display_flush(g_w.display);
    }
    DestroyIfMade(g_w.queue, wl_event_queue_destroy);
    g_w = WaylandPath{};
}

bool WaylandFeedbackOpen() { return g_w.queue != nullptr; }

void ForgetWaylandBuffers() {
    for (Buffer& buffer : g_w.buffers) {
        buffer.stale.Clear();
        buffer.stale.Add(PixelBox{0, 0, g_w.width, g_w.height});
    }
}

double WaylandRefreshPeriodUs() { return g_w.refreshUs; }

std::string WaylandTimesLabel() {
    std::string clock = g_w.clockId == CLOCK_MONOTONIC ? "in CLOCK_MONOTONIC"
                        : g_w.clockUnreadable
                            ? "in the compositor's " + ClockName(g_w.clockId) + ", which cannot be read here: not converted"
                            : ClockName(g_w.clockId) + " converted to CLOCK_MONOTONIC";
    std::string label = "the compositor's presentation feedback, " + clock;
    if (!g_w.seenPresented) {
        return label;
    }
    const bool hardware = (g_w.firstFlags & timing::kFeedbackHwClock) != 0;
    return label + "; first frame's flags: " + (g_w.firstFlags != 0 ? timing::FeedbackFlagsName(g_w.firstFlags) : "none") +
           (hardware ? "; times from a hardware clock" : "; no hw_clock: the compositor's own estimate of the time");
}

// ---- Presenting ----

bool PresentWaylandFrame(const PixelView& frame, const std::vector<PixelBox>& damage, std::uint64_t present,
                         Pacing pacing) {
    if (g_w.queue == nullptr || wl_display_get_error(g_w.display) != 0) {
        timing::FrameShown(present, timing::Shown{});
        return false;
    }
    // The compositor paces: the previous commit's frame callback says the next frame is due. A
    // surface the compositor does not draw (hidden) gets none; after a while the frame goes anyway.
    if (pacing == Pacing::ByCompositor && g_w.frameCallback != nullptr &&
        !WaitUntil([] { return g_w.frameCallback == nullptr; }, kWaitTimeoutMs)) {
        if (wl_display_get_error(g_w.display) != 0) {
            timing::FrameShown(present, timing::Shown{});
            return false;
        }
        wl_callback_destroy(g_w.frameCallback);
        g_w.frameCallback = nullptr;
    }
    // Every buffer is now behind by this frame's damage, whether or not this frame is shown.
    const PixelBox whole{0, 0, g_w.width, g_w.height};
    const bool sameSize = frame.width == g_w.width && frame.height == g_w.height;
    for (Buffer& buffer : g_w.buffers) {
        AddFrameDamage(&buffer.stale, damage, whole, sameSize);
    }
    Buffer* free = nullptr;
    WaitUntil(
        [&free] {
            for (Buffer& buffer : g_w.buffers) {
                if (!buffer.busy) {
                    free = &buffer;
                    return true;
                }
            }
            return false;
        },
        kWaitTimeoutMs);
    if (free == nullptr) {
        // Every buffer still held by the compositor: this frame is not shown.
        timing::FrameShown(present, timing::Shown{});
        return wl_display_get_error(g_w.display) == 0;
    }
    // Only what changed since this buffer was last filled is converted into it.
    const PixelBox given{0, 0, std::min(frame.width, g_w.width), std::min(frame.height, g_w.height)};
    for (const PixelBox& box : free->stale.Boxes()) {
        const PixelBox inside = BoxIntersection(box, given);
        if (!inside.Empty()) {
            ExpandBoxToXrgb(frame, inside, free->pixels, g_w.width);
        }
    }
    free->stale.Clear();
    struct wp_presentation_feedback* feedback = wp_presentation_feedback(g_w.presentation, g_w.surface);
    wp_presentation_feedback_add_listener(feedback, &kFeedbackListener, nullptr);
    g_w.pending.push_back(PendingFeedback{feedback, present});
    if (g_w.frameCallback != nullptr) {
        wl_callback_destroy(g_w.frameCallback);  // unpaced: the newer commit's callback counts
    }
    g_w.frameCallback = wl_surface_frame(g_w.surfaceOnQueue);
    wl_callback_add_listener(g_w.frameCallback, &kFrameListener, nullptr);
    wl_surface_attach(g_w.surface, free->buffer, 0, 0);
    // The compositor repaints only the frame's damage, given in the buffer's own pixels where the
    // surface takes that (version 4); SDL may scale the surface, so otherwise all of it.
    if (sameSize && wl_proxy_get_version(reinterpret_cast<wl_proxy*>(g_w.surface)) >= 4) {
        for (const PixelBox& box : damage) {
            const PixelBox inside = BoxIntersection(box, whole);
            if (!inside.Empty()) {
                wl_surface_damage_buffer(g_w.surface, inside.left, inside.top, inside.right - inside.left,
                                         inside.bottom - inside.top);
            }
        }
    } else {
        wl_surface_damage(g_w.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(g_w.surface);
    free->busy = true;
    if (wl_display_flush(g_w.display) < 0 && errno != EAGAIN) {
        return false;
    }
    return true;
}

}  // namespace platform::sdl
