/*
 * Keeps every GDI object and device context in one process-wide registry keyed by handle number.
 * It hands out fresh handles, creates the stock font and brush on first request, and turns a DC's
 * selected font into a face instance once per font object. Handles come from a counter that starts
 * at 0x10000 and steps by 4, so none is null or reused. The Find functions return null for
 * anything not in the registry.
 */
#include "platform/gdi/gdi_objects.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace platform::gdi {

namespace {

// One thread draws (the tool's), as with every other platform record.
struct Registry {
    std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::unordered_map<std::uintptr_t, std::unique_ptr<DeviceContext>> dcs;
    std::uintptr_t nextHandle = 0x10000;
    HGDIOBJ defaultFont = nullptr;
    HGDIOBJ defaultBrush = nullptr;
};

// Kept for the whole process and reachable from here, like the font store.
Registry& Objects() {
    // The registry is allocated and never deleted, so it outlives static destruction and its
    // handles stay findable until the process ends.
    static Registry* registry = new Registry();
    return *registry;
}

std::uintptr_t NextHandle() {
    Registry& registry = Objects();
    // The first handle is 0x10004, the next 0x10008.
    registry.nextHandle += 4;
    return registry.nextHandle;
}

}  // namespace

GdiObject* FindGdiObject(HGDIOBJ handle) {
    auto& objects = Objects().objects;
    const auto found = objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found != objects.end() ? found->second.get() : nullptr;
}

DeviceContext* FindDeviceContext(HDC handle) {
    auto& dcs = Objects().dcs;
    const auto found = dcs.find(reinterpret_cast<std::uintptr_t>(handle));
    return found != dcs.end() ? found->second.get() : nullptr;
}

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object) {
    const std::uintptr_t id = NextHandle();
    Objects().objects.emplace(id, std::move(object));
    return reinterpret_cast<HGDIOBJ>(id);
}

void RemoveGdiObject(HGDIOBJ handle) { Objects().objects.erase(reinterpret_cast<std::uintptr_t>(handle)); }

HDC AddDeviceContext(const DeviceContext& dc) {
    const std::uintptr_t id = NextHandle();
    Objects().dcs.emplace(id, std::make_unique<DeviceContext>(dc));
    return reinterpret_cast<HDC>(id);
}

void RemoveDeviceContext(HDC handle) { Objects().dcs.erase(reinterpret_cast<std::uintptr_t>(handle)); }

HGDIOBJ DefaultFont() {
    // A reference into the registry, so the object is made once and every later call returns the
    // same handle.
    HGDIOBJ& font = Objects().defaultFont;
    if (font == nullptr) {
        // A proportional sans face with a 16-pixel cell, as a system font would be.
        font = AddGdiObject(std::make_unique<GdiObject>(GdiObject{
            .kind = GdiObject::Kind::Font,
            .stock = true,
            .font = LogicalFont{.height = 16, .weight = FW_NORMAL, .pitchAndFamily = VARIABLE_PITCH | FF_SWISS}}));
    }
    return font;
}

HGDIOBJ DefaultBrush() {
    HGDIOBJ& brush = Objects().defaultBrush;
    if (brush == nullptr) {
        brush = AddGdiObject(std::make_unique<GdiObject>(
            GdiObject{.kind = GdiObject::Kind::Brush, .stock = true, .brushColour = 0x00FFFFFF}));
    }
    return brush;
}

std::shared_ptr<FontInstance> SelectedFontInstance(DeviceContext& dc) {
    GdiObject* font = FindGdiObject(dc.font);
    if (font == nullptr || font->kind != GdiObject::Kind::Font) {
        return nullptr;
    }
    if (!font->resolved) {
        // Marked before the lookup, so a failure is remembered: later calls return the same null
        // instance without searching again.
        font->resolved = true;
        const LogicalFont& logical = font->font;
        const FontRequest request{logical.faceName, logical.weight, logical.italic != 0, logical.pitchAndFamily};
        font->instance = AcquireFontInstance(request, logical.height, logical.width, font->failure);
        // Each distinct failure is said once: the tool makes its fonts anew every frame.
        static std::set<std::string>* said = new std::set<std::string>();
        // insert().second is true only the first time a reason is seen, so each distinct failure
        // text is printed once across all fonts.
        if (font->instance == nullptr && said->insert(font->failure).second) {
            std::fprintf(stderr, "GDI: no face for font \"%s\": %s\n", logical.faceName.c_str(), font->failure.c_str());
        }
    }
    return font->instance;
}

}  // namespace platform::gdi
