// The one piece that writes every file the programs create: each path it must refuse, and that a
// stop at any step leaves the user's file as it was or whole and new, never cut.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/output_file.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace files = platform::files;

class OutputFileTest : public test_support::TempFolderTest {
protected:
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Every name in the folder: a temporary left behind would show here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(Path("x")).parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OutputFileTest, RefusesEveryPathThatIsNotAFileOfTheUsers) {
    Write("photo.jpg", "JPEG");
    Write("plain.txt", "text");
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_symlink(Path("photo.jpg"), Path("link.jpg"));
    fs::create_hard_link(Path("photo.jpg"), Path("hard.jpg"));
    const std::vector<std::string> inputs = {Path("link.jpg")};
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {"", "a file name of blanks only"},
        {" \t", "a file name of blanks only"},
        {Path("folder"), "is a directory"},
        {Path("fifo"), "is a FIFO, not a regular file"},  // checked without opening: nothing blocks
        {"/dev/null", "is a device, not a regular file"},
        {Path("photo.jpg"), "is one of the files read"},  // the input was named through a link
        {Path("hard.jpg"), "is one of the files read"},
        {Path("folder/../photo.jpg"), "is one of the files read"},
        {Path("missing/out.png"), "No such file or directory"},
        {Path("plain.txt/out.png"), "Not a directory"},
        {Path(std::string(300, 'n')), "File name too long"},
        {Path("folder/") + std::string(5000, 'n'), "File name too long"},
        // What may take a file: a new name, or a regular file that is not an input.
        {Path("new.png"), ""},
        {Path("plain.txt"), ""},
        {Path("folder/new.png"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::OutputPathProblem(c.path, inputs), c.problem) << c.path.substr(0, 80);
    }
    // A socket is no file either.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("sock");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(files::OutputPathProblem(socketPath, {}), "is not a regular file");
    close(sock);

    // Standard output appended to one of the inputs.
    const int fd = open(Path("hard.jpg").c_str(), O_WRONLY | O_APPEND);
    EXPECT_TRUE(files::DescriptorIsOneOf(fd, inputs));
    EXPECT_FALSE(files::DescriptorIsOneOf(fd, {Path("plain.txt")}));
    close(fd);
}

// A stop between any two steps (the object abandoned, as the program's stop path and its
// destructors do) leaves the old file exactly and no temporary; a commit leaves the new one whole.
TEST_F(OutputFileTest, AStopAtEveryStepLeavesTheOldFileOrTheWholeNewOne) {
    enum Step { AfterOpen, AfterPartRecord, AfterWholeRecord, AfterFlush, AfterCommit };
    for (int step = AfterOpen; step <= AfterCommit; ++step) {
        Write("log.csv", "old,1\nold,2\n");
        chmod(Path("log.csv").c_str(), 0640);
        {
            files::OutputFile file;
            std::string error;
            ASSERT_TRUE(file.Open(Path("log.csv"), &error)) << error;
            if (step >= AfterPartRecord) {
                file.Write("new,1\nne");
            }
            if (step >= AfterWholeRecord) {
                file.Write("w,2\n");
                file.EndRecord();
            }
            if (step >= AfterFlush) {
                EXPECT_TRUE(file.Flush());
                EXPECT_EQ(Read("log.csv"), "old,1\nold,2\n") << "the target is replaced only whole";
            }
            if (step >= AfterCommit) {
                EXPECT_TRUE(file.Commit(files::OnFailure::Discard, &error)) << error;
            }
        }
        EXPECT_EQ(Read("log.csv"), step == AfterCommit ? "new,1\nnew,2\n" : "old,1\nold,2\n") << step;
        EXPECT_EQ(Names(), std::vector<std::string>{"log.csv"}) << step;
        struct stat status {};
        stat(Path("log.csv").c_str(), &status);
        EXPECT_EQ(status.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    }

    // A link to the file is written through and stays a link.
    Write("real.csv", "old\n");
    fs::create_symlink(Path("real.csv"), Path("link.csv"));
    files::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("link.csv"), &error));
    file.Write("new\n");
    ASSERT_TRUE(file.Commit(files::OnFailure::Discard, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(Path("link.csv")));
    EXPECT_EQ(Read("real.csv"), "new\n");
}

// A write that fails part-way (here a file-size limit; a full disk is the same) leaves only whole
// records, or with Discard the old file, and says why.
TEST_F(OutputFileTest, AFailedWriteKeepsWholeRecordsOrTheOldFile) {
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    const std::string record = "0123456789,abcdefghij,0123456789,abcdefghij,0123456789\n";  // 56 bytes
    for (const auto onFailure : {files::OnFailure::KeepWhole, files::OnFailure::Discard}) {
        Write("out.csv", "old\n");
        files::OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(Path("out.csv"), &error));
        limit.rlim_cur = 200 * 1024 + 10;  // cuts the 3,658th record
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 5000; ++i) {
            file.Write(record);
            file.EndRecord();
        }
        const bool committed = file.Commit(onFailure, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(committed);
        EXPECT_EQ(error, "File too large");
        const std::string kept = Read("out.csv");
        if (onFailure == files::OnFailure::Discard) {
            EXPECT_EQ(kept, "old\n");
        } else {
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.size() % record.size(), 0u);
            EXPECT_EQ(kept.back(), '\n');
            EXPECT_LE(kept.size(), 200u * 1024 + 10);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
    }

    // A descriptor the program did not open (standard output into a file) is cut back the same way.
    const int fd = open(Path("stdout.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    files::RecordEnds ends(fd);
    ASSERT_EQ(write(fd, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    ends.Whole();
    ASSERT_EQ(write(fd, record.data(), 20), 20);
    ends.CutBack();
    close(fd);
    EXPECT_EQ(Read("stdout.csv"), record);
    sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace
