// screens-app --watch: loading the content again on a save, and the overlay of its errors.
#include "app/window/preview.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "content/escape.hpp"
#include "imgui.h"

namespace app::window {

// The id is registered before the watch starts because event_ is declared before watch_. The
// callback copies the id instead of capturing this, so the watch's thread never reads the object's
// members.
LivePreview::LivePreview(std::string content_file)
    : file_(std::move(content_file)), event_(SDL_RegisterEvents(1)), watch_([event = event_] {
          // From the watch's thread: the loop may be asleep in SDL_WaitEvent.
          SDL_Event changed{};
          changed.type = event;
          // SDL copies the event into its queue, so the local may go out of scope at once.
          SDL_PushEvent(&changed);
      }) {}

void LivePreview::follow(const content::LoadedContent& loaded, std::ostream& err) {
    std::vector<std::string> pictures;
    for (const auto& [path, info] : loaded.pictures) pictures.push_back(path);
    // A path that cannot be watched is only reported; the preview goes on with the others.
    for (const std::string& problem : watch_.watch(watched_files(file_, loaded.folder, pictures)))
        err << "screens-app: --watch: " << problem << '\n';
}

std::optional<content::LoadedContent> LivePreview::reload(std::ostream& err) {
    // Counted before the outcome is known, so a bad save changes the number too.
    ++saves_;
    errors_.clear();
    // Something else swapped in for the file (a folder, a pipe that would block the read, a
    // device) is said as such before anything reads it.
    struct stat status {};
    // When stat fails, as for a missing file, the loader still runs and its diagnostics say why; a
    // folder goes to it as well.
    if (::stat(file_.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        errors_.push_back(file_ + ": error: is no regular file; the content must be a JSON file");
    } else {
        content::LoadedContent loaded = content::load_content_file(file_);
        if (loaded.content) return loaded;
        for (const content::Diagnostic& diagnostic : loaded.diagnostics) {
            std::string line = content::format(diagnostic, file_);
            // One error is a few lines at most, whatever it quotes; cut between characters.
            if (line.size() > longest_error) {
                // The byte at the cut is the first one dropped. While it is a UTF-8 continuation
                // byte the cut moves back: with a three-byte character at 399 to 401, it goes from
                // 400 to 399, and the whole character is left out.
                std::size_t cut = longest_error;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0U) == 0x80U) --cut;
                line.resize(cut);
                line += "...";
            }
            errors_.push_back(std::move(line));
        }
    }
    // An empty list means a good save to draw_errors, so a failure without diagnostics still needs
    // a line.
    if (errors_.empty()) errors_.push_back(file_ + ": error: cannot be used");
    err << "screens-app: " << file_ << " does not check; the last good content stays:\n";
    for (const std::string& line : errors_) err << line << '\n';
    err.flush();
    return std::nullopt;
}

std::array<float, 4> LivePreview::draw_errors(float scale) const {
    if (errors_.empty()) return {};
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float margin = 8.0F * scale;
    const float width = viewport->WorkSize.x - 2.0F * margin;
    // The pivot (0, 1) pins the window's bottom left corner, so more errors make it grow upwards.
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + margin, viewport->WorkPos.y + viewport->WorkSize.y - margin),
                            ImGuiCond_Always, ImVec2(0.0F, 1.0F));
    // Equal least and greatest widths fix the width, while the height follows the text up to 60%
    // of the work area: 600 pixels of 1000.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0F), ImVec2(width, viewport->WorkSize.y * 0.6F));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0x5C, 0x14, 0x14, 0xF2));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0xFF, 0x8A, 0x80, 0xFF));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0xFF, 0xFF, 0xFF, 0xFF));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    std::array<float, 4> where{};
    if (ImGui::Begin("##content-errors", nullptr, flags)) {
        ImGui::PushTextWrapPos(0.0F);
        const std::size_t count = errors_.size();
        // The temporary string lives until the call ends, so its c_str() stays valid for it.
        ImGui::TextUnformatted(count == 1 ? "The saved content has an error; the last good content runs:"
                                          : ("The saved content has " + std::to_string(count) +
                                             " errors; the last good content runs:")
                                                .c_str());
        ImGui::Separator();
        for (std::size_t i = 0; i < count && i < errors_shown; ++i) {
            const std::string& line = errors_[i];
            ImGui::TextUnformatted(line.data(), line.data() + line.size());
        }
        // With seven errors, five are listed and this says "2 more".
        if (count > errors_shown) ImGui::TextUnformatted((std::to_string(count - errors_shown) + " more").c_str());
        ImGui::PopTextWrapPos();
        // Position and size are those of the current window, so they are read before End.
        const ImVec2 at = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        where = {at.x, at.y, size.x, size.y};
    }
    // Dear ImGui needs End even when Begin returned false; the pop matches the three colours
    // pushed above.
    ImGui::End();
    ImGui::PopStyleColor(3);
    return where;
}

} // namespace app::window
