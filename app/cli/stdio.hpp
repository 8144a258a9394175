// The process's standard streams as C++ streams that remember why a read or a write failed,
// so that a command can tell a full disk or a closed descriptor from success.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>

namespace app::cli {

/// A buffered output stream buffer over a file descriptor, in `buffer`, which outlives it. A
/// failed write keeps its errno; nothing is written after it.
class FdOutput final : public std::streambuf {
public:
    FdOutput(int fd, std::span<char> buffer) noexcept;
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
    std::span<char> buffer_;
};

/// An input stream buffer over a file descriptor, in `buffer`, which outlives it. A failed read
/// throws from underflow, which the istream turns into badbit, and leaves its errno in errno and
/// in error().
class FdInput final : public std::streambuf {
public:
    FdInput(int fd, std::span<char> buffer) noexcept : fd_(fd), buffer_(buffer) {}

    [[nodiscard]] int error() const noexcept { return error_; }
    void fail_with(int error) noexcept { error_ = error; }

protected:
    int_type underflow() override;

private:
    int fd_;
    int error_ = 0;
    std::span<char> buffer_;
};

/// Standard input and output of the process, checked. Descriptors 0, 1 and 2 that were closed
/// when the program began are opened on /dev/null, so that no file opened later takes their
/// number, and reading or writing the closed ones fails with EBADF.
class StandardStreams {
    // The buffers come last, so that the stream buffers and the streams share a page instead
    // of a page each between buffers; not zeroed: a buffer's page is touched once it is used.
    static constexpr std::size_t buffer_size = 64 * 1024;
    FdInput in_buffer_{0, in_storage_}; // before the streams that use them
    FdOutput out_buffer_{1, out_storage_};

public:
    StandardStreams();

    std::istream in{&in_buffer_};
    std::ostream out{&out_buffer_};

    /// Flushes the output. Gives the exit status: `status`, or 1 when the output could not be
    /// written and the status was 0, after one line on `err` naming the reason. A reader that
    /// went away (EPIPE) is no message: the output was for it alone.
    [[nodiscard]] int finish(int status, std::ostream& err);

private:
    std::array<char, buffer_size> out_storage_; // output first: every run writes some
    std::array<char, buffer_size> in_storage_;
};

} // namespace app::cli
