// Writes the program's icon for the desktop's icon theme: one PNG for every
// size the icon resource holds a 32-bit image of, taken from the resource the
// program itself embeds, so the launcher and the window show the same picture.
// Usage: ostrivan-icon-pngs OUTPUT-FOLDER
// Writes OUTPUT-FOLDER/hicolor/NxN/apps/ostrivan.png; exits 1 with one line on
// standard error when no image can be found or a file cannot be written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/icons.h"
#include "platform/kernel32.h"
#include "platform/user32.h"
#include "platform/virtual/png_writer.h"
#include "resources/resource_ids.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 1;
    }
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_ICON));
    int written = 0;
    // An icon directory names its sizes in one byte, 0 standing for 256.
    for (int size = 1; size <= 256; ++size) {
        std::vector<std::uint32_t> argb;
        if (!platform::DecodeIconImage32(icon, size, &argb)) {
            continue;
        }
        std::vector<std::uint8_t> rgba;
        rgba.reserve(argb.size() * 4);
        for (const std::uint32_t pixel : argb) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                     static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 24)});
        }
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor" / (side + "x" + side) / "apps";
        std::error_code created;
        std::filesystem::create_directories(folder, created);
        std::string error;
        if (!platform::WriteRgbaPng((folder / "ostrivan.png").string(), rgba.data(), size, size, &error)) {
            std::fprintf(stderr, "ostrivan-icon-pngs: %s\n", error.c_str());
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "ostrivan-icon-pngs: the program's icon holds no 32-bit image\n");
        return 1;
    }
    return 0;
}
