/*
 * Makes a uniquely named folder in the system temporary directory for one test, names and writes
 * whole files inside it, and removes the folder with everything in it on destruction.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace test_support {

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the trailing six X characters in place, so afterwards pattern holds the
    // folder's real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a test folder from " + pattern);
    }
    folder_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TempFolder::Path(std::string_view name) const { return (folder_ / name).string(); }

void TempFolder::Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::Write(std::string_view name, const std::vector<unsigned char>& bytes) const {
    Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace test_support
