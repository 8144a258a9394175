// press_cost N: a player on one screen of N hold controls that presses them all, last first,
// runs a frame, releases them all and runs another. tests/play/press_cost.cmake counts the
// instructions of its commands under callgrind for two values of N: a press and a release
// cost the same however many controls are held.
#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "app/play/player.hpp"
#include "content/binder.hpp"
#include "navigation/catalogue.hpp"

namespace {

content::Content held_controls(std::size_t count) {
    const navigation::ScreenEntry& hold = *navigation::lookup("ltr_01_00_00");
    content::Content made;
    made.start = "ltr_01";
    std::vector<content::ObjectSpec>& objects = made.screens["ltr_01"].objects;
    for (std::size_t i = 0; i < count; ++i) {
        content::ObjectSpec control;
        control.name = "h" + std::to_string(i);
        control.label = control.name;
        content::ComponentSpec loader{std::string(hold.loader_class), {{std::string(hold.loader_class), std::string(hold.operation)}}, true};
        control.components.push_back(std::move(loader));
        objects.push_back(std::move(control));
    }
    return made;
}

app::play::Command command(app::play::CommandKind kind, std::string name = {}, std::uint64_t frames = 0) {
    app::play::Command made;
    made.kind = kind;
    made.name = std::move(name);
    made.frames = frames;
    return made;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    const std::string_view text = argc == 2 ? argv[1] : "";
    if (std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc{} || count == 0) {
        std::fputs("usage: press_cost N\n", stderr);
        return 2;
    }
    content::Content made = held_controls(count);
    if (!content::bind(made).empty()) {
        std::fputs("press_cost: the content does not bind\n", stderr);
        return 1;
    }
    std::vector<app::play::Command> commands;
    using app::play::CommandKind;
    for (std::size_t i = count; i-- > 0;) commands.push_back(command(CommandKind::Press, "h" + std::to_string(i)));
    commands.push_back(command(CommandKind::Frames, {}, 1));
    for (std::size_t i = 0; i < count; ++i) commands.push_back(command(CommandKind::Release, "h" + std::to_string(i)));
    commands.push_back(command(CommandKind::Frames, {}, 1));

    std::ostringstream trace;
    app::play::Player player(made, made.start, 0.0F, trace);
    for (const app::play::Command& each : commands) {
        if (const std::optional<app::play::PlayError> error = player.run(each)) {
            std::fprintf(stderr, "press_cost: %s\n", error->message.c_str());
            return 1;
        }
    }
    std::printf("%zu commands\n", commands.size());
    return 0;
}
