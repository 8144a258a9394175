// The window's event sink: trace lines, links and log lines.
#include "app/window/sink.hpp"

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>

namespace app::window {

// Routes each host event twice: first to the trace, then by its kind to the platform, to a counter
// or nowhere. Tracing comes before the link filter, so a repeated link is still traced. The first
// failed write sets an error that ends tracing for good, while the routing goes on.
void AppSink::on_event(const host::Event& event) {
    if (trace_ != nullptr && trace_error_ == 0) {
        // Cleared so that an older failure's errno is not taken for this write's.
        errno = 0;
        *trace_ << host::trace_line(event) << '\n';
        trace_->flush();
        if (!*trace_) trace_error_ = errno != 0 ? errno : EIO;
    }
    switch (event.kind) {
    case host::EventKind::Link: {
        // A link repeated within frame 7 is dropped; in frame 8 the list starts empty and it opens
        // again.
        if (event.frame != links_frame_) {
            links_frame_ = event.frame;
            links_opened_.clear();
        }
        if (std::find(links_opened_.begin(), links_opened_.end(), event.text) != links_opened_.end()) break;
        links_opened_.emplace_back(event.text);
        platform_.open_link(event.text);
        break;
    }
    case host::EventKind::Log: platform_.log(event.level, event.text); break;
    case host::EventKind::MissingScreen: {
        std::string message = "the content has no screen '" + std::string(event.text) + "'";
        if (!host_.current_screen().empty())
            message += "; staying on '" + std::string(host_.current_screen()) + "'";
        platform_.log(host::LogLevel::Warning, message);
        break;
    }
    case host::EventKind::BadFrameTime:
        platform_.log(host::LogLevel::Warning, host::bad_frame_time_message(event.value));
        break;
    case host::EventKind::Screen: ++screens_built_; break;
    case host::EventKind::Open:
    case host::EventKind::Quit: break;
    }
}

} // namespace app::window
