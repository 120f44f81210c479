/*
 * Tells whether an X connection reaches Xwayland, using three tests in order: the XWAYLAND
 * extension, the word Xwayland in the server's vendor string, and a RandR output of the first
 * screen whose name begins with XWAYLAND. Every test blocks on server replies. The RandR test
 * costs one round trip per output, so it runs last and only when the cheaper tests fail.
 */
#include "platform/sdl/x_server_kind.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

bool HasExtension(xcb_connection_t* c, const char* name) {
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    // A failed query yields a null reply, which counts as absent; freeing null is harmless.
    const bool present = reply != nullptr && reply->present != 0;
    std::free(reply);
    return present;
}

// Whether any RandR output of the first screen is named like Xwayland's.
bool HasXwaylandOutputs(xcb_connection_t* c) {
    if (!HasExtension(c, "RANDR")) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) {
        return false;
    }
    xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr);
    if (resources == nullptr) {
        return false;
    }
    bool xwayland = false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
    for (int i = 0; i < count && !xwayland; ++i) {
        xcb_randr_get_output_info_reply_t* info = xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr);
        if (info != nullptr) {
            const std::string name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                   static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info)));
            // rfind from position 0 is a prefix test: "XWAYLAND0" matches, "HDMI-1" does not.
            xwayland = name.rfind("XWAYLAND", 0) == 0;
        }
        std::free(info);
    }
    std::free(resources);
    return xwayland;
}

}  // namespace

bool XServerIsXwayland(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::string vendor(xcb_setup_vendor(setup), static_cast<std::size_t>(xcb_setup_vendor_length(setup)));
    return HasExtension(c, "XWAYLAND") || vendor.find("Xwayland") != std::string::npos || HasXwaylandOutputs(c);
}

}  // namespace platform::sdl
