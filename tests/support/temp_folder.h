// A folder of its own for one test's files, removed with everything in it when the test ends.
// mkdtemp makes the name unique, so suites run side by side (ctest -j, the sanitized build next
// to the normal one) never write into each other's files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::string Path(std::string_view name) const;
    // Writes `bytes` as the whole file `name`, replacing what was there.
    void Write(std::string_view name, std::string_view bytes) const;
    void Write(std::string_view name, const std::vector<unsigned char>& bytes) const;

private:
    std::filesystem::path folder_;
};

// A test whose files live in a TempFolder of its own: Path and Write name and fill them.
class TempFolderTest : public testing::Test {
protected:
    std::string Path(std::string_view name) const { return files_.Path(name); }
    void Write(std::string_view name, std::string_view bytes) const { files_.Write(name, bytes); }
    void Write(std::string_view name, const std::vector<unsigned char>& bytes) const { files_.Write(name, bytes); }

private:
    TempFolder files_{"ostrivan-test"};
};

}  // namespace test_support
