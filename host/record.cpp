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
    return "info";
}

std::string bad_frame_time_message(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return "frame time " + std::string(text) + " is not a finite non-negative number; the frame ran with 0";
}

std::string trace_line(const Event& event) {
    std::string line = std::to_string(event.frame);
    auto add = [&](std::string_view part) {
        line += ' ';
        line += part;
    };
    switch (event.kind) {
    case EventKind::Screen: add("screen"); add(event.text); break;
    case EventKind::Open: add("open"); add(event.text); break;
    case EventKind::Quit: add("quit"); break;
    case EventKind::Link: add("link"); add(event.text); break;
    case EventKind::Log: add("log"); add(to_string(event.level)); add(event.text); break;
    case EventKind::MissingScreen: add("warning no screen"); add(event.text); break;
    case EventKind::BadFrameTime: add("warning"); add(bad_frame_time_message(event.value)); break;
    }
    return line;
}

} // namespace host
