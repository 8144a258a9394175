// Where the window sends what the program asks the host for: the trace, the system's link
// handler and the log.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "host/record.hpp"
#include "host/runtime.hpp"

namespace app::window {

/// The system services that the app's events reach.
class Platform {
public:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform() = default;
    /// Hands the link to the system's link handler.
    virtual void open_link(std::string_view link) = 0;
    virtual void log(host::LogLevel level, std::string_view text) = 0;
};

/// Prints each event as a trace line (when a trace stream is given), flushed at once so that
/// a reader outside sees it as it happens, until a line cannot be written, and passes links and log lines to the platform.
/// The host's own warnings (a screen that the content lacks, a bad frame time) are logged too.
/// A link reaches the platform at most once a frame: a control whose tap calls the same link
/// loader many times opens one browser tab, while the trace still shows every call.
class AppSink final : public host::EventSink {
public:
    AppSink(const host::Runtime& host, Platform& platform, std::ostream* trace) noexcept
        : host_(host), platform_(platform), trace_(trace) {}

    void on_event(const host::Event& event) override;
    /// How many screens the host has built so far: a front end sees a new screen by it, even
    /// one of the same name.
    [[nodiscard]] std::uint64_t screens_built() const noexcept { return screens_built_; }
    /// The errno of the first trace line that could not be written (EIO when the stream gave
    /// none), 0 while every line was; after it no more lines are tried.
    [[nodiscard]] int trace_error() const noexcept { return trace_error_; }

private:
    const host::Runtime& host_;
    Platform& platform_;
    std::ostream* trace_;
    std::uint64_t screens_built_ = 0;
    int trace_error_ = 0;
    std::uint64_t links_frame_ = 0;
    std::vector<std::string> links_opened_; ///< the distinct links of frame links_frame_
};

} // namespace app::window
