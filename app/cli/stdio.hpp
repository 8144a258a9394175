// The process's standard streams as C++ streams that remember why a read or a write failed,
// so that a command can tell a full disk or a closed descriptor from success.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <streambuf>

namespace app::cli {

/// A buffered output stream buffer over a file descriptor. A failed write keeps its errno;
/// nothing is written after it.
class FdOutput final : public std::streambuf {
public:
    explicit FdOutput(int fd) noexcept;
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;
    ~FdOutput() override;

    /// The errno of the first failed write, 0 while every write succeeded.
    [[nodiscard]] int error() const noexcept { return error_; }
    /// Makes every write fail with this errno (a descriptor that was closed when the program began).
    void fail_with(int error) noexcept { error_ = error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool drain() noexcept;
    bool write_all(const char* text, std::size_t count) noexcept;

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_; // not zeroed: a page is touched only once it is used
};

/// An input stream buffer over a file descriptor. A failed read throws from underflow, which
/// the istream turns into badbit, and leaves its errno in errno and in error().
class FdInput final : public std::streambuf {
public:
    explicit FdInput(int fd) noexcept : fd_(fd) {}

    [[nodiscard]] int error() const noexcept { return error_; }
    void fail_with(int error) noexcept { error_ = error; }

protected:
    int_type underflow() override;

private:
    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_; // not zeroed: a page is touched only once it is used
};

/// Standard input and output of the process, checked. Descriptors 0, 1 and 2 that were closed
/// when the program began are opened on /dev/null, so that no file opened later takes their
/// number, and reading or writing the closed ones fails with EBADF.
class StandardStreams {
    FdInput in_buffer_{0}; // before the streams that use them
    FdOutput out_buffer_{1};

public:
    StandardStreams();

    std::istream in{&in_buffer_};
    std::ostream out{&out_buffer_};

    /// Flushes the output. Gives the exit status: `status`, or 1 when the output could not be
    /// written and the status was 0, after one line on `err` naming the reason. A reader that
    /// went away (EPIPE) is no message: the output was for it alone.
    [[nodiscard]] int finish(int status, std::ostream& err);
};

} // namespace app::cli
