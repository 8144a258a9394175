// The host's record: every request that the program made, and what the host did about it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class LogLevel : unsigned char { Info, Warning, Error };

enum class EventKind : unsigned char {
    Screen,        ///< the host replaced the screen (text: the new screen)
    Open,          ///< a component asked for a screen (text: its name)
    Quit,          ///< a component asked the app to quit
    Link,          ///< a component handed an outside link over (text: the link)
    Log,           ///< a component wrote to the log (level, text)
    MissingScreen, ///< warning: the content has no screen of that name (text); nothing changed
    BadFrameTime,  ///< warning: a frame time that is negative, infinite or NaN (value) ran as 0
};

/// One line of the record. The texts of events kept in the record live as long as the
/// runtime; a sink reads an event's texts during its call and copies what it keeps.
struct Event {
    std::uint64_t frame = 0;
    EventKind kind = EventKind::Screen;
    LogLevel level = LogLevel::Info;
    std::string_view text;
    double value = 0.0;
};

/// Receives each event as it is recorded: the front ends print, open links and log here.
class EventSink {
public:
    EventSink() = default;
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;
    virtual ~EventSink() = default;
    virtual void on_event(const Event& event) = 0;
};

[[nodiscard]] std::string_view to_string(LogLevel level) noexcept;

/// The name by which the front ends know a kind of event: screen, open, quit, link, log,
/// missing-screen, bad-frame-time. The first five begin their trace lines too.
[[nodiscard]] std::string_view event_name(EventKind kind) noexcept;

/// What a BadFrameTime event says about its value, as its trace line and the window's log show it.
[[nodiscard]] std::string bad_frame_time_message(double value);

/// The event as one trace line without its newline: "FRAME EVENT [ARG]".
[[nodiscard]] std::string trace_line(const Event& event);

} // namespace host
