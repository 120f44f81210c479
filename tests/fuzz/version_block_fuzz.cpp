// The version reader on arbitrary files: whatever the bytes, the size, the copy
// and the query agree with each other and never reach outside the block read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/version.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::Require;
    // The reader opens a path: a memory-backed file gives it one without touching the disk.
    const int fd = memfd_create("version-block-input", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t got = write(fd, data + written, size - written);
        if (got <= 0) {
            close(fd);
            return 0;
        }
        written += static_cast<std::size_t>(got);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    DWORD handle = 1;
    const DWORD blockSize = GetFileVersionInfoSizeA(path, &handle);
    Require(handle == 0);
    if (blockSize == 0) {
        std::vector<std::uint8_t> buffer(64);
        Require(!GetFileVersionInfoA(path, 0, static_cast<DWORD>(buffer.size()), buffer.data()));
        close(fd);
        return 0;
    }
    Require(blockSize <= size);
    // One byte short is refused; the exact size is enough.
    std::vector<std::uint8_t> shortBuffer(blockSize - 1);
    Require(!GetFileVersionInfoA(path, 0, blockSize - 1, shortBuffer.data()));
    std::vector<std::uint8_t> block(blockSize);
    Require(GetFileVersionInfoA(path, 0, blockSize, block.data()));

    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &value, &length)) {
        const auto* fixed = static_cast<const std::uint8_t*>(value);
        Require(length == sizeof(VS_FIXEDFILEINFO));
        Require(fixed >= block.data() && fixed + length <= block.data() + block.size());
        Require(static_cast<const VS_FIXEDFILEINFO*>(value)->dwSignature == VS_FFI_SIGNATURE);
    }
    Require(!VerQueryValueA(block.data(), "\\StringFileInfo", &value, &length));
    close(fd);
    return 0;
}
