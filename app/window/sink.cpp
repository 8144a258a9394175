// The window's event sink: trace lines, links and log lines.
#include "app/window/sink.hpp"

#include <ostream>
#include <string>

namespace app::window {

void AppSink::on_event(const host::Event& event) {
    if (trace_ != nullptr) {
        *trace_ << host::trace_line(event) << '\n';
        trace_->flush();
    }
    switch (event.kind) {
    case host::EventKind::Link: platform_.open_link(event.text); break;
    case host::EventKind::Log: platform_.log(event.level, event.text); break;
    case host::EventKind::MissingScreen: {
        std::string message = "the content has no screen '" + std::string(event.text) + "'";
        if (!host_.current_screen().empty())
            message += "; staying on '" + std::string(host_.current_screen()) + "'";
        platform_.log(host::LogLevel::Warning, message);
        break;
    }
    case host::EventKind::BadFrameTime: {
        // The trace line says it all; the log gives the level itself.
        const std::string line = host::trace_line(event);
        const std::size_t what = line.find("frame time");
        platform_.log(host::LogLevel::Warning,
                      std::string_view(line).substr(what == std::string::npos ? 0 : what));
        break;
    }
    case host::EventKind::Screen:
    case host::EventKind::Open:
    case host::EventKind::Quit: break;
    }
}

} // namespace app::window
