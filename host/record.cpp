// Printing the record as trace lines.
#include "host/record.hpp"

#include <cstdio>

namespace host {

std::string_view to_string(LogLevel level) noexcept {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "info";
}

std::string_view event_name(EventKind kind) noexcept {
    switch (kind) {
    case EventKind::Screen: return "screen";
    case EventKind::Open: return "open";
    case EventKind::Quit: return "quit";
    case EventKind::Link: return "link";
    case EventKind::Log: return "log";
    case EventKind::MissingScreen: return "missing-screen";
    case EventKind::BadFrameTime: return "bad-frame-time";
    }
    // As in to_string, only a value that names no enumerator gets here.
    return "log";
}

std::string bad_frame_time_message(double value) {
    char text[64];
    // Six significant digits at most, so -0.5 reads "-0.5" and an infinity "inf"; snprintf cuts
    // off whatever would pass the buffer's end.
    std::snprintf(text, sizeof text, "%g", value);
    return "frame time " + std::string(text) + " is not a finite non-negative number; the frame ran with 0";
}

std::string trace_line(const Event& event) {
    std::string line = std::to_string(event.frame);
    // The space goes before each part, so a line never starts with one, but an empty text leaves
    // one at the end.
    auto add = [&](std::string_view part) {
        line += ' ';
        line += part;
    };
    switch (event.kind) {
    case EventKind::Screen:
    case EventKind::Open:
    case EventKind::Link: add(event_name(event.kind)); add(event.text); break;
    case EventKind::Quit: add(event_name(event.kind)); break;
    case EventKind::Log: add(event_name(event.kind)); add(to_string(event.level)); add(event.text); break;
    // Warnings don't use event_name here: frame 12 without a screen "menu" gives "12 warning no
    // screen menu".
    case EventKind::MissingScreen: add("warning no screen"); add(event.text); break;
    // The temporary message outlives the call that copies it.
    case EventKind::BadFrameTime: add("warning"); add(bad_frame_time_message(event.value)); break;
    }
    return line;
}

} // namespace host
