// Every file either program creates (the timing log, captured pictures, the reader's plot) is
// written through here, so a user's file is never cut, overwritten by accident or waited on:
// - before the run, OutputPathProblem says whether the path can take the file: a regular file
//   the user may write, or a new name in a folder the user may write; never a directory, FIFO,
//   device or socket (a FIFO would block the open, a device would never end), never a name too
//   long, never one of the files the run reads (same device and inode, links followed);
// - the bytes go to a hidden temporary beside the target and are renamed over it only when
//   whole, so a run stopped at any moment leaves the old file or the new one, never half of one;
// - a failed write (full disk, file-size limit) is cut back to the last whole record.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// Why `path` cannot take a file, as the reason after the path in a message ("is a directory",
// "is a FIFO, not a regular file", "is one of the files read", "No such file or directory"...);
// empty when it can. Only looks: creates, opens and empties nothing, and never blocks.
std::string OutputPathProblem(const std::string& path, const std::vector<std::string>& inputs);

// Whether the open file behind `fd` is one of `inputs` (the reader's standard output appended to
// one of its photos).
bool DescriptorIsOneOf(int fd, const std::vector<std::string>& inputs);

// What a failed file becomes when it is committed.
enum class OnFailure {
    Discard,     // the target keeps what it had (a picture cut short is no picture)
    KeepWhole,   // the records written before the failure replace the target (a log's lines)
};

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An uncommitted file is abandoned: its temporary is removed, the target is as it was.
    ~OutputFile();

    // Creates the temporary beside path (a link to a file is written through: the file it names
    // is replaced, the link stays). False with *error (the system's reason) when it cannot.
    bool Open(const std::string& path, std::string* error);
    // Appends bytes (buffered). False once any write has failed; later writes are dropped.
    bool Write(std::string_view bytes);
    // Marks what was written so far as whole records: a later failure is cut back to here.
    void EndRecord();
    // Sends what is buffered to the temporary now (so a watcher sees it); false on failure.
    bool Flush();
    bool Failed() const { return failedErrno_ != 0; }
    // The system's reason of the first failure (0: none).
    int FailureErrno() const { return failedErrno_; }

    // Ends the file: everything written (or, after a failure with KeepWhole, the whole records)
    // is renamed over the target. False with *error when the file did not take what was written
    // (the target then holds the whole records, or is as it was with Discard).
    bool Commit(OnFailure onFailure, std::string* error);
    // Removes the temporary; the target is as it was.
    void Abandon();
    bool IsOpen() const { return fd_ >= 0; }

private:
    void Fail(int reason);
    bool Drain();

    int fd_ = -1;
    std::string target_;
    std::string temporary_;
    std::string buffer_;
    std::size_t written_ = 0;  // bytes in the temporary
    std::size_t whole_ = 0;    // bytes of the temporary that end a whole record
    std::size_t total_ = 0;    // bytes given to Write
    std::deque<std::size_t> bufferedEnds_;  // record ends still in the buffer, in order
    int failedErrno_ = 0;
};

// Where standard output (or another descriptor the program did not open) is a regular file, a
// failed write is cut back to the end of the last whole record there.
class RecordEnds {
public:
    explicit RecordEnds(int fd);
    // Call after whole records were flushed to the descriptor.
    void Whole();
    // Cuts the file back to the last whole record (nothing where it is not a regular file).
    void CutBack();

private:
    int fd_;
    bool regular_ = false;
    long long wholeEnd_ = -1;
};

}  // namespace platform::files
