// The VERSION service reading the test program's own file, which carries the
// version block because it links the resources; then copies of that file with
// the block removed, cut short or corrupted, which must all read as "no version"
// without reading outside the file.
#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/kernel32.h"
#include "platform/version.h"

namespace {

namespace fs = std::filesystem;

// Sizes the string by the returned length, so it does not depend on the buffer being terminated; a
// zero length is recorded as a failure and gives an empty string.
std::string OwnPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    EXPECT_GT(length, 0u);
    return std::string(path, length);
}

// Reads the whole file as raw bytes through stream-buffer iterators, which apply no text-mode
// translation.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The handle starts nonzero so the expectation shows that the size call writes zero into it; a
// zero size gives an empty block and skips the second call.
std::vector<std::uint8_t> ReadVersionBlock(const std::string& path) {
    DWORD handle = 123;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<std::uint8_t> block(size);
    if (size > 0) {
        EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));
    }
    return block;
}

// Assembles `count` bytes little-endian, from the highest index down: bytes {0x34, 0x12} with
// count 2 give 0x1234. Counts above 4 would shift bits out of the 32-bit result.
std::uint32_t Read(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The value of a node of a version block found by its path of keys, by a walker of the test's own:
// each node is wLength, wValueLength, wType, a UTF-16 key, then DWORD-aligned value and children.
std::vector<std::uint8_t> FindValue(const std::uint8_t* node, std::size_t available,
                                    std::vector<std::string> path) {
    // A node needs at least its three 16-bit header words (6 bytes) and must fit in what its
    // parent leaves; otherwise a failure is recorded and the empty result ends this branch.
    std::size_t length = Read(node, 2);
    if (length < 6 || length > available) {
        ADD_FAILURE() << "node length " << length << " outside its parent";
        return {};
    }
    // A value length of 16 on a text node (type 1) becomes 32 bytes.
    std::size_t valueBytes = Read(node + 2, 2) * (Read(node + 4, 2) == 1 ? 2 : 1);  // text counts characters
    std::string key;
    std::size_t at = 6;
    // The key runs to its zero character or the node's end; each UTF-16 unit is narrowed to one
    // char, so only ASCII keys compare correctly.
    for (; at + 2 <= length && Read(node + at, 2) != 0; at += 2) {
        key += static_cast<char>(Read(node + at, 2));
    }
    // Skips the two-byte terminator, then rounds up to a multiple of 4: a 15-character key ends at
    // 6 + 30 = 36, and (36 + 2 + 3) & ~3 gives 40.
    at = (at + 2 + 3) & ~std::size_t{3};
    // A mismatch returns empty, so the parent's loop goes on to the next sibling.
    if (key != path.front()) {
        return {};
    }
    path.erase(path.begin());
    // The last key names this node: its value is returned, clipped to the node's length, and a
    // value running past the node is flagged.
    if (path.empty()) {
        EXPECT_LE(at + valueBytes, length);
        return {node + at, node + std::min(at + valueBytes, length)};
    }
    // Children start after the value, aligned to 4 again.
    at = (at + valueBytes + 3) & ~std::size_t{3};
    // Each step jumps over one child and realigns. The zero-length break matters: without it an
    // aligned child of length 0 would leave `child` unchanged and loop forever. Passing `length -
    // child` keeps each child inside this node.
    for (std::size_t child = at; child + 6 <= length; child = (child + Read(node + child, 2) + 3) & ~std::size_t{3}) {
        if (Read(node + child, 2) == 0) {
            break;
        }
        std::vector<std::uint8_t> value = FindValue(node + child, length - child, path);
        // The first child that yields a non-empty value wins; an empty value is indistinguishable
        // from not found.
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

// Reads 16-bit units up to the first zero unit or the end, narrowing each to a char; a trailing
// odd byte is ignored.
std::string Utf16Text(const std::vector<std::uint8_t>& value) {
    std::string text;
    for (std::size_t i = 0; i + 1 < value.size() && Read(&value[i], 2) != 0; i += 2) {
        text += static_cast<char>(Read(&value[i], 2));
    }
    return text;
}

TEST(ModuleFileName, GivesThisProgramAndTruncatesLikeWindows) {
    std::string path = OwnPath();
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));

    char small[6];
    std::memset(small, 'x', sizeof(small));
    // A 6-byte buffer gets the return value 6 and the path's first 5 characters; building the
    // string by terminator also shows a terminator was written.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
    EXPECT_EQ(std::string(small), path.substr(0, sizeof(small) - 1));

    char buffer[MAX_PATH] = "untouched";
    // With size zero nothing is written, so the buffer keeps its earlier text.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
    EXPECT_STREQ(buffer, "untouched");
    // The buffer's address is passed as a module handle that names no module; the call fails and
    // still leaves an empty string behind.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(buffer), buffer, MAX_PATH), 0u);
    EXPECT_STREQ(buffer, "");  // a caller that ignores the failure reads an empty path
}

TEST(ModuleFileName, ANameCutShortStillReadsTheProgramsOwnBlock) {
    // A program under a path longer than the caller's buffer gets the path's start; reading the
    // version with that name must still find the program's own file.
    const std::vector<std::uint8_t> whole = ReadVersionBlock(OwnPath());
    ASSERT_FALSE(whole.empty());
    char cut[8];
    // The cut name is the path's first 7 characters as that call handed it out.
    ASSERT_EQ(GetModuleFileNameA(nullptr, cut, sizeof(cut)), sizeof(cut));
    EXPECT_EQ(ReadVersionBlock(cut), whole);
    // A start of the path that was never handed out is just a path, and not this program's.
    const std::string other = OwnPath().substr(0, 3);
    EXPECT_EQ(GetFileVersionInfoSizeA(other.c_str(), nullptr), 0u) << other;
}

TEST(VersionInfo, OwnFileCarriesTheCommittedBlock) {
    std::vector<std::uint8_t> block = ReadVersionBlock(OwnPath());
    // Compared byte for byte with the block file kept in the source tree.
    EXPECT_EQ(block, ReadFile(fs::path(OSTRIVAN_SOURCE_DIR) / "resources" / "version_block.bin"));
    ASSERT_FALSE(block.empty());

    LPVOID value = nullptr;
    UINT length = 0;
    // The root query "\\" yields the fixed information; it is copied into a local before its
    // fields are checked.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof(fixed));
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwStrucVersion, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010004u);  // 1.4
    EXPECT_EQ(fixed.dwFileVersionLS, 0x07D900D7u);  // 2009.215
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010004u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x07D900D7u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x17u);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, 4u);    // VOS__WINDOWS32
    EXPECT_EQ(fixed.dwFileType, 1u);  // VFT_APP
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    // The rest of the block, as a Windows version reader would find it.
    const std::string table = "041104b0";
    EXPECT_EQ(Utf16Text(FindValue(block.data(), block.size(), {"VS_VERSION_INFO", "StringFileInfo", table,
                                                               "FileVersion"})),
              "1, 4, 2009, 215");
    EXPECT_EQ(Utf16Text(FindValue(block.data(), block.size(), {"VS_VERSION_INFO", "StringFileInfo", table,
                                                               "ProductVersion"})),
              "1, 4, 2009, 215");
    // Translation's value is two 16-bit words, read here as one little-endian 32-bit number.
    std::vector<std::uint8_t> translation =
        FindValue(block.data(), block.size(), {"VS_VERSION_INFO", "VarFileInfo", "Translation"});
    ASSERT_EQ(translation.size(), 4u);
    EXPECT_EQ(Read(translation.data(), 4), 0x04B00411u);  // language 0x0411, code page 1200
}

TEST(VersionInfo, RefusesBadArgumentsAndOtherQueries) {
    std::string path = OwnPath();
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);  // the handle is optional
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    // A buffer one byte short of the reported size is refused, as is a null buffer.
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, size - 1, block.data()));
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, size, nullptr));
    EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeA("/nonexistent/ostrivan", nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self", nullptr), 0u);  // a directory
    // A good read last, so the queries below run on a valid block.
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    // Only the root query is answered: the empty query, a doubled backslash and the string and
    // variable paths are all refused, although the block holds those nodes.
    for (const char* query : {"", "\\\\", "\\StringFileInfo\\041104b0\\FileVersion", "\\VarFileInfo\\Translation"}) {
        EXPECT_FALSE(VerQueryValueA(block.data(), query, &value, &length)) << query;
    }
    EXPECT_FALSE(VerQueryValueA(nullptr, "\\", &value, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\", nullptr, &length));
    // Flipping a bit in the copy already read shows the signature is checked on each query, not
    // only when the file is read.
    block[40] ^= 1;  // the signature, after the block was read
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\", &value, &length));
}

// Where the block and the section headers sit in the test program's file.
struct Layout {
    std::uint64_t fileSize;
    std::uint64_t sectionTable;      // e_shoff
    std::uint64_t entrySize;         // e_shentsize
    std::uint64_t versionHeader;     // file offset of the .ostrivan_version section header
    std::uint64_t namesHeader;       // file offset of the section-name table's header
    std::uint64_t block;             // file offset of the version block
};

// Reads the ELF header and section headers straight out of the byte copy without bounds checks, so
// it needs the test program's own well-formed file. Section names are looked up in the
// section-name table; if several sections bear the name, the last one wins.
Layout FindLayout(const std::vector<std::uint8_t>& file) {
    Layout layout{};
    layout.fileSize = file.size();
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof(header));
    layout.sectionTable = header.e_shoff;
    layout.entrySize = header.e_shentsize;
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof(s));
        return s;
    };
    layout.namesHeader = header.e_shoff + header.e_shstrndx * header.e_shentsize;
    Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(file.data() + names.sh_offset + section(i).sh_name),
                        ".ostrivan_version") == 0) {
            layout.versionHeader = header.e_shoff + i * header.e_shentsize;
            layout.block = section(i).sh_offset;
        }
    }
    return layout;
}

class DamagedCopies : public testing::Test {
protected:
    // Each test gets a fresh temporary folder from mkdtemp, plus the program's bytes and their
    // layout, from which every damaged copy is made.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ostrivan-version-XXXXXX").string();
        // mkdtemp replaces the X's inside `pattern` itself, so the string then holds the real
        // folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        original_ = OwnPath();
        file_ = ReadFile(original_);
        layout_ = FindLayout(file_);
        ASSERT_NE(layout_.block, 0u) << "the test program has no .ostrivan_version section";
    }
    void TearDown() override {
        // Empty when SetUp failed before the folder was made, so nothing is removed.
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }

    // A copy of the test program with bytes overwritten at offset.
    std::string PatchedCopy(std::uint64_t offset, const void* bytes, std::size_t length) {
        // No bounds check: offset plus length must lie inside the file.
        std::vector<std::uint8_t> copy = file_;
        std::memcpy(copy.data() + offset, bytes, length);
        return Write(copy);
    }
    template <typename T>
    std::string PatchedCopy(std::uint64_t offset, T value) {
        return PatchedCopy(offset, &value, sizeof(value));
    }
    std::string Write(const std::vector<std::uint8_t>& bytes) {
        // The counter gives every copy in a test its own file name.
        fs::path path = dir_ / ("copy" + std::to_string(copies_++));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path dir_;
    std::string original_;
    std::vector<std::uint8_t> file_;
    Layout layout_{};
    int copies_ = 0;
};

// Both the size query and a read into a 64 KiB buffer must refuse the file.
void ExpectNoVersion(const std::string& path) {
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), nullptr), 0u);
    std::vector<std::uint8_t> buffer(0x10000);
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()));
}

TEST_F(DamagedCopies, WithoutTheSectionThereIsNoVersion) {
    std::string stripped = (dir_ / "stripped").string();
    // Paths are single-quoted for the shell.
    std::string command = "objcopy --remove-section .ostrivan_version '" + original_ + "' '" + stripped + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ExpectNoVersion(stripped);
}

TEST_F(DamagedCopies, TruncatedCopiesHaveNoVersion) {
    const Layout& l = layout_;
    // Cut points: an empty file, inside the 64-byte ELF header, inside the block, inside the
    // section table, inside the version section's header, and one byte short of the whole file.
    for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{10}, std::uint64_t{63}, l.block + 20, l.block + 100,
                               l.sectionTable + 8, l.versionHeader + 30, l.fileSize - 1}) {
        SCOPED_TRACE(size);
        ExpectNoVersion(Write({file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(size)}));
    }
}

TEST_F(DamagedCopies, CorruptedCopiesHaveNoVersion) {
    const Layout& l = layout_;
    // Close to the 64-bit maximum, so adding an offset and a size wraps around.
    constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max() - 8;
    const std::uint64_t nameOffset = offsetof(Elf64_Shdr, sh_name);
    const std::uint64_t typeOffset = offsetof(Elf64_Shdr, sh_type);
    const std::uint64_t offsetOffset = offsetof(Elf64_Shdr, sh_offset);
    const std::uint64_t sizeOffset = offsetof(Elf64_Shdr, sh_size);
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"bad ELF magic", [&] { return PatchedCopy(1, 'X'); }},
        {"32-bit class", [&] { return PatchedCopy<std::uint8_t>(EI_CLASS, ELFCLASS32); }},
        {"big-endian data", [&] { return PatchedCopy<std::uint8_t>(EI_DATA, ELFDATA2MSB); }},
        {"section table past EOF", [&] { return PatchedCopy(offsetof(Elf64_Ehdr, e_shoff), l.fileSize); }},
        {"section table offset overflows", [&] { return PatchedCopy(offsetof(Elf64_Ehdr, e_shoff), kHuge); }},
        {"entry size too small", [&] { return PatchedCopy<std::uint16_t>(offsetof(Elf64_Ehdr, e_shentsize), 10); }},
        {"entry count past EOF", [&] { return PatchedCopy<std::uint16_t>(offsetof(Elf64_Ehdr, e_shnum), 0xFFFF); }},
        {"name table index out of range",
         [&] { return PatchedCopy<std::uint16_t>(offsetof(Elf64_Ehdr, e_shstrndx), 0xFFFE); }},
        {"name table past EOF", [&] { return PatchedCopy(l.namesHeader + sizeOffset, l.fileSize); }},
        {"section name outside the name table",
         [&] { return PatchedCopy<std::uint32_t>(l.versionHeader + nameOffset, 0xFFFFFFF0u); }},
        {"section without file data", [&] { return PatchedCopy<std::uint32_t>(l.versionHeader + typeOffset, SHT_NOBITS); }},
        {"section offset at EOF", [&] { return PatchedCopy(l.versionHeader + offsetOffset, l.fileSize); }},
        {"section runs past EOF", [&] { return PatchedCopy(l.versionHeader + offsetOffset, l.fileSize - 100); }},
        {"section offset overflows", [&] { return PatchedCopy(l.versionHeader + offsetOffset, kHuge); }},
        {"section size overflows", [&] { return PatchedCopy(l.versionHeader + sizeOffset, kHuge); }},
        {"section shorter than the block", [&] { return PatchedCopy<std::uint64_t>(l.versionHeader + sizeOffset, 60); }},
        {"block length beyond the section", [&] { return PatchedCopy<std::uint16_t>(l.block, 0xFFFF); }},
        {"block length shorter than its header", [&] { return PatchedCopy<std::uint16_t>(l.block, 40); }},
        {"fixed information of the wrong size", [&] { return PatchedCopy<std::uint16_t>(l.block + 2, 0); }},
        {"wrong key", [&] { return PatchedCopy<char16_t>(l.block + 6, u'X'); }},
        {"bad signature", [&] { return PatchedCopy<std::uint32_t>(l.block + 40, 0xFEEF04BCu); }},
    };
    // Each case patches one field of a fresh copy and must read as having no version.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNoVersion(c.make());
    }
}

TEST_F(DamagedCopies, MinorNumber65535ReadsBackUnnarrowed) {
    // dwFileVersionMS sits 8 bytes into the fixed information, which starts 40 bytes into the block.
    std::string path = PatchedCopy<std::uint32_t>(layout_.block + 48, 0x0001FFFFu);
    std::vector<std::uint8_t> block = ReadVersionBlock(path);
    ASSERT_FALSE(block.empty());
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The high half must stay 1 and the low half the full 65535, not cut to a narrower type.
    EXPECT_EQ(fixed->dwFileVersionMS >> 16, 1u);
    EXPECT_EQ(fixed->dwFileVersionMS & 0xFFFF, 65535u);
}

}  // namespace
