// The process's standard streams, with the reason of a failed read or write kept.
#include "app/cli/stdio.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <unistd.h>

#include "app/cli/cli.hpp"

namespace app::cli {

// Puts reads and writes on raw descriptors behind stream buffers and turns a failed write into an
// exit status. Output collects in the caller's buffer until it is full, flushed or destroyed, and
// then goes out through write_all, which keeps the first errno in error_ and writes nothing more
// once it is set. Input is refilled by underflow, which throws on a failed read. finish() belongs
// after the last output, because it flushes before it looks at the kept errno.
FdOutput::FdOutput(int fd, std::span<char> buffer) noexcept : fd_(fd), buffer_(buffer) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdOutput::~FdOutput() { (void)drain(); }

bool FdOutput::write_all(const char* text, std::size_t count) noexcept {
    while (count > 0 && error_ == 0) {
        const ssize_t written = ::write(fd_, text, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        // A write may take only part: if 4 of 10 bytes go out, the loop carries on with the
        // remaining 6.
        text += written;
        count -= static_cast<std::size_t>(written);
    }
    return error_ == 0;
}

bool FdOutput::drain() noexcept {
    const bool written = error_ == 0 && write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied after a failure too: the unwritten text is dropped and error_ keeps
    // the reason.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // Called with eof, there is no character to store, and not_eof gives a value that does not
    // read as failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutput::xsputn(const char* text, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(size));
        return count;
    }
    if (!drain()) return 0;
    // The buffer is empty now, so this second call copies and returns. Text of the buffer's size
    // or more skips the copy: with 65536 bytes, 65535 are buffered and 65536 are written directly.
    if (size < buffer_.size()) return xsputn(text, count);
    return write_all(text, size) ? count : 0;
}

int FdOutput::sync() { return drain() ? 0 : -1; }

FdInput::int_type FdInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // An earlier failure is thrown again without another read; errno is set anew because other
    // calls may have changed it since.
    if (error_ != 0) {
        errno = error_;
        throw std::ios_base::failure(std::strerror(error_));
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got == 0) return traits_type::eof();
        if (errno == EINTR) continue;
        error_ = errno;
        errno = error_;
        throw std::ios_base::failure(std::strerror(error_));
    }
}

namespace {

/// Opens /dev/null on a descriptor that is closed; tells whether it was.
bool fill_if_closed(int fd) noexcept {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open() gives the lowest free number, often fd itself; closing it then would undo the work.
    if (null >= 0 && null != fd) {
        (void)::dup2(null, fd);
        ::close(null);
    }
    return true;
}

} // namespace

StandardStreams::StandardStreams() {
    // In order: the lowest closed descriptor is the one that open() fills.
    const bool in_closed = fill_if_closed(0);
    const bool out_closed = fill_if_closed(1);
    (void)fill_if_closed(2);
    // Without this, /dev/null would pass for empty input and for output that succeeded.
    if (in_closed) in_buffer_.fail_with(EBADF);
    if (out_closed) out_buffer_.fail_with(EBADF);
}

int StandardStreams::finish(int status, std::ostream& err) {
    out.flush();
    const int error = out_buffer_.error();
    if (error == 0) return status;
    if (error != EPIPE) err << "screens: cannot write the output: " << std::strerror(error) << '\n';
    // Only success is replaced: 0 becomes 1, even for EPIPE, while a 2 stays 2.
    return status == exit_status(Outcome::Done) ? exit_status(Outcome::NotWritten) : status;
}

} // namespace app::cli
