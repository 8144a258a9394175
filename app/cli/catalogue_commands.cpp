// `screens list` and `screens show`.
#include "app/cli/catalogue_commands.hpp"

#include <charconv>
#include <optional>
#include <ostream>

#include "app/cli/cli.hpp"
#include "app/cli/usage.hpp"
#include "navigation/catalogue.hpp"

namespace app::cli {
namespace {

using navigation::LoaderFamily;
using navigation::ScreenSection;

std::optional<ScreenSection> parse_section(std::string_view text) {
    if (text == "ltr") return ScreenSection::ltr;
    if (text == "lts") return ScreenSection::lts;
    if (text == "side") return ScreenSection::side;
    return std::nullopt;
}

std::optional<LoaderFamily> parse_family(std::string_view text) {
    if (text == "tap") return LoaderFamily::tap;
    if (text == "hold") return LoaderFamily::hold;
    return std::nullopt;
}

std::optional<std::uint8_t> parse_level(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 9) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace

int list_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<ScreenSection> section;
    std::optional<std::uint8_t> level;
    std::optional<LoaderFamily> family;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--help" || option == "-h") {
            print_usage(out);
            return exit_ok;
        }
        if (i + 1 >= args.size()) return usage_error(err, "list", "option " + printable(option) + " needs a value");
        const std::string_view value = args[++i];
        if (option == "--section" && (section = parse_section(value))) continue;
        if (option == "--level" && (level = parse_level(value))) continue;
        if (option == "--family" && (family = parse_family(value))) continue;
        if (option == "--section" || option == "--level" || option == "--family")
            return usage_error(err, "list", "bad value '" + printable(value) + "' for " + std::string(option));
        return usage_error(err, "list", "unknown option '" + printable(option) + "'");
    }
    for (const navigation::ScreenEntry& e : navigation::all_screens()) {
        if (section && e.section != *section) continue;
        if (level && e.level != *level) continue;
        if (family && e.family != *family) continue;
        out << e.name << '\n';
    }
    return exit_ok;
}

int show_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return usage_error(err, "show", "show takes one screen name");
    const navigation::ScreenEntry* e = navigation::lookup(args[0]);
    if (e == nullptr) {
        err << "screens: '" << printable(args[0]) << "' is no screen name of the catalogue\n";
        return exit_failure;
    }
    out << "name: " << e->name << '\n'
        << "section: " << navigation::to_string(e->section) << '\n'
        << "level: " << (e->level ? std::to_string(*e->level) : std::string("none")) << '\n'
        << "family: " << navigation::to_string(e->family) << '\n'
        << "single-instance: " << (e->single_instance ? "yes" : "no") << '\n'
        << "loader: " << e->loader_class << '\n'
        << "operation: " << e->operation << '\n';
    return exit_ok;
}

} // namespace app::cli
