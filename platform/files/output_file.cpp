#include "platform/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::files {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// The temporary's name is ".NAME.XXXXXX"; a name near the system's limit is shortened for it.
constexpr std::size_t kMaxNameInTemporary = 200;

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsOneOf(const struct stat& file, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        struct stat status {};
        if (stat(input.c_str(), &status) == 0 && SameFile(status, file)) {
            return true;
        }
    }
    return false;
}

// A link to a file is written through: the file it names is the one replaced.
std::string ResolvedTarget(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    free(resolved);
    return target;
}

}  // namespace

std::string OutputPathProblem(const std::string& path, const std::vector<std::string>& inputs) {
    if (path.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        return "a file name of blanks only";
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return "is a directory";
        }
        if (S_ISFIFO(status.st_mode)) {
            return "is a FIFO, not a regular file";
        }
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
            return "is a device, not a regular file";
        }
        if (!S_ISREG(status.st_mode)) {
            return "is not a regular file";
        }
        if (IsOneOf(status, inputs)) {
            return "is one of the files read";
        }
        // The file is replaced, not written in place, but a file the user may not write is not
        // theirs to replace.
        if (access(path.c_str(), W_OK) != 0) {
            return std::strerror(errno);
        }
    } else if (errno != ENOENT) {
        return std::strerror(errno);  // too long a name, a loop of links, a file where a folder belongs
    }
    // Created or replaced by a rename in its folder, which must take a new name.
    const std::string folder = FolderOf(ResolvedTarget(path));
    struct stat folderStatus {};
    if (stat(folder.c_str(), &folderStatus) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    if (NameOf(path).size() > NAME_MAX || path.size() >= PATH_MAX) {
        return std::strerror(ENAMETOOLONG);
    }
    return {};
}

bool DescriptorIsOneOf(int fd, const std::vector<std::string>& inputs) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && IsOneOf(status, inputs);
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string* error) {
    Abandon();
    target_ = ResolvedTarget(path);
    const std::string name = NameOf(target_).substr(0, kMaxNameInTemporary);
    temporary_ = FolderOf(target_) + "/." + name + ".XXXXXX";
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        *error = std::strerror(errno);
        temporary_.clear();
        return false;
    }
    // The new file gets the old one's permissions, or those a newly created file would get.
    struct stat old {};
    mode_t mode = 0;
    if (stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0) {
        // The file still works; only its permissions differ from what was asked.
    }
    buffer_.clear();
    bufferedEnds_.clear();
    written_ = whole_ = total_ = 0;
    failedErrno_ = 0;
    return true;
}

void OutputFile::Fail(int reason) {
    // Records already wholly in the file stay whole, whatever failed after them.
    while (!bufferedEnds_.empty() && bufferedEnds_.front() <= written_) {
        whole_ = bufferedEnds_.front();
        bufferedEnds_.pop_front();
    }
    if (failedErrno_ == 0) {
        failedErrno_ = reason != 0 ? reason : EIO;
    }
    buffer_.clear();
    bufferedEnds_.clear();
}

bool OutputFile::Drain() {
    std::size_t done = 0;
    while (done < buffer_.size() && !Failed()) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
        while (!bufferedEnds_.empty() && bufferedEnds_.front() <= written_) {
            whole_ = bufferedEnds_.front();
            bufferedEnds_.pop_front();
        }
    }
    buffer_.clear();
    return !Failed();
}

bool OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || Failed()) {
        return false;
    }
    buffer_.append(bytes);
    total_ += bytes.size();
    return buffer_.size() < kBufferBytes || Drain();
}

void OutputFile::EndRecord() {
    if (!Failed() && (bufferedEnds_.empty() || bufferedEnds_.back() < total_)) {
        bufferedEnds_.push_back(total_);
    }
}

bool OutputFile::Flush() { return fd_ >= 0 && !Failed() && Drain(); }

bool OutputFile::Commit(OnFailure onFailure, std::string* error) {
    if (fd_ < 0) {
        *error = "the file was not opened";
        return false;
    }
    Drain();
    const int failure = failedErrno_;
    if (failure != 0) {
        if (onFailure == OnFailure::Discard) {
            Abandon();
            *error = std::strerror(failure);
            return false;
        }
        // Only the whole records stay; what came after them is cut off.
        if (ftruncate(fd_, static_cast<off_t>(whole_)) != 0) {
            Abandon();
            *error = std::strerror(failure);
            return false;
        }
    }
    // A full disk may only show at close (network file systems write there): checked too.
    const int fd = fd_;
    fd_ = -1;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    if (!closed && failure == 0) {
        std::remove(temporary_.c_str());
        temporary_.clear();
        *error = std::strerror(closeErrno);
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        std::remove(temporary_.c_str());
        temporary_.clear();
        *error = std::strerror(reason);
        return false;
    }
    temporary_.clear();
    if (failure != 0) {
        *error = std::strerror(failure);
        return false;
    }
    return true;
}

void OutputFile::Abandon() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    buffer_.clear();
    bufferedEnds_.clear();
}

RecordEnds::RecordEnds(int fd) : fd_(fd) {
    struct stat status {};
    regular_ = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    Whole();
}

void RecordEnds::Whole() {
    if (regular_) {
        wholeEnd_ = lseek(fd_, 0, SEEK_CUR);
    }
}

void RecordEnds::CutBack() {
    struct stat status {};
    if (regular_ && wholeEnd_ >= 0 && fstat(fd_, &status) == 0 && status.st_size > wholeEnd_) {
        if (ftruncate(fd_, static_cast<off_t>(wholeEnd_)) != 0) {
            // Nothing more can be done: the failure has been reported.
        }
    }
}

}  // namespace platform::files
