// VERSION: the program's file version, read back from the version block that
// resources/version_block.S embeds in the executable's .ostrivan_version
// section. Also the module file name, which is how callers find that file.
//
// The block is a VS_VERSIONINFO structure: WORD wLength, WORD wValueLength,
// WORD wType, the UTF-16 key "VS_VERSION_INFO", padding to a DWORD boundary,
// then VS_FIXEDFILEINFO, then the string and variable children. Only the
// fixed information is offered by VerQueryValueA.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/elf_section.h"
#include "platform/core/resource_data.h"
#include "platform/kernel32.h"
#include "platform/version.h"

using platform::resources::ReadLittleEndian;

namespace {

constexpr char kSectionName[] = ".ostrivan_version";
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";   // 16 UTF-16 units with its terminator
constexpr std::size_t kKeyOffset = 6;                 // after wLength, wValueLength, wType
constexpr std::size_t kFixedInfoOffset = 40;          // 6 + 32 bytes of key, padded to a DWORD
constexpr std::size_t kMinimumBlock = kFixedInfoOffset + sizeof(VS_FIXEDFILEINFO);
constexpr std::size_t kMaxBlock = 0xFFFF;              // wLength is a WORD

// The block's length when the first available bytes hold a sound VS_VERSIONINFO
// header with its fixed information inside them; 0 otherwise.
std::size_t CheckedBlockLength(const std::uint8_t* block, std::size_t available) {
    if (available < kMinimumBlock) {
        return 0;
    }
    std::size_t length = ReadLittleEndian(block, 2);
    std::size_t valueLength = ReadLittleEndian(block + 2, 2);
    if (length < kMinimumBlock || length > available || valueLength != sizeof(VS_FIXEDFILEINFO)) {
        return 0;
    }
    for (std::size_t i = 0; i < sizeof(kRootKey) / sizeof(kRootKey[0]); ++i) {
        if (ReadLittleEndian(block + kKeyOffset + 2 * i, 2) != kRootKey[i]) {
            return 0;
        }
    }
    if (ReadLittleEndian(block + kFixedInfoOffset, 4) != VS_FFI_SIGNATURE) {
        return 0;
    }
    return length;
}

// The running program's own file, as the kernel names it: no length limit applies to this name.
constexpr char kOwnFile[] = "/proc/self/exe";

// The program's path, however long; empty when it cannot be read.
std::string OwnPath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink(kOwnFile, buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);  // the name may have been cut short: ask again with more room
    }
}

// The last module file name GetModuleFileNameA had to cut short to fit its caller's buffer.
std::string g_cutModuleName;

// A caller that reads its version with a MAX_PATH buffer passes on a cut name when the program lives
// under a long path; the program's own file is still meant, so it is read through the kernel's name.
LPCSTR FileToRead(LPCSTR path) {
    if ((!g_cutModuleName.empty() && g_cutModuleName == path) || OwnPath() == path) {
        return kOwnFile;
    }
    return path;
}

// The file's version block, exactly wLength bytes; false when it has none or it is unsound.
bool ReadVersionBlock(LPCSTR path, std::vector<std::uint8_t>* block) {
    if (path == nullptr) {
        return false;
    }
    // The section may carry up to three bytes of alignment after the block, never more.
    std::vector<std::uint8_t> section;
    if (!platform::ReadElfSection(FileToRead(path), kSectionName, kMaxBlock + 3, &section)) {
        return false;
    }
    std::size_t length = CheckedBlockLength(section.data(), section.size());
    if (length == 0) {
        return false;
    }
    section.resize(length);
    *block = std::move(section);
    return true;
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // On failure the buffer holds an empty string, so a caller that does not test the result
    // reads no leftover bytes.
    buffer[0] = '\0';
    if (module != nullptr) {
        return 0;
    }
    const std::string path = OwnPath();
    if (path.empty()) {
        return 0;
    }
    // Like Windows: a buffer too small gets the path's start, still terminated, and the result is size.
    const bool fits = path.size() < size;
    const DWORD copied = fits ? static_cast<DWORD>(path.size()) : size - 1;
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    if (!fits) {
        g_cutModuleName.assign(buffer, copied);
    }
    return fits ? copied : size;
}

DWORD GetFileVersionInfoSizeA(LPCSTR path, DWORD* handle) {
    if (handle != nullptr) {
        *handle = 0;
    }
    std::vector<std::uint8_t> block;
    return ReadVersionBlock(path, &block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
    std::vector<std::uint8_t> block;
    if (data == nullptr || !ReadVersionBlock(path, &block) || block.size() > size) {
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID data, LPCSTR subBlock, LPVOID* value, UINT* length) {
    if (data == nullptr || subBlock == nullptr || value == nullptr || length == nullptr ||
        std::strcmp(subBlock, "\\") != 0) {
        return FALSE;
    }
    // The buffer came from GetFileVersionInfoA, so its own wLength says how much of it there is.
    auto* block = static_cast<const std::uint8_t*>(data);
    if (CheckedBlockLength(block, ReadLittleEndian(block, 2)) == 0) {
        return FALSE;
    }
    *value = const_cast<std::uint8_t*>(block + kFixedInfoOffset);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
