// `screens list` and `screens show`.
#include "app/cli/catalogue_commands.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>

#include "app/cli/command.hpp"
#include "content/suggest.hpp"
#include "navigation/catalogue.hpp"

namespace app::cli {
namespace {

using navigation::level_range;
using navigation::LoaderFamily;
using navigation::ScreenSection;

// Matches the exact lower-case word, so "LTR" or an empty value gives nothing and parsed() reports
// it. The same three words are spelled out again in the message that list_command passes, so the
// two must change together.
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

// Takes plain decimal digits only: std::from_chars skips no spaces and accepts no plus sign, nor a
// minus sign for an unsigned type.
std::optional<std::uint8_t> parse_level(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "2x" parses as 2 but stops before the x. An empty text
    // or a number too big for unsigned comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The range is checked before the value is narrowed; 257 cast to 8 bits would otherwise pass
    // as level 1.
    if (value < level_range.lowest || value > level_range.highest) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

/// The values of one option, parsed; empty when the option was not given (it then matches all).
template <typename T, typename Parse>
std::optional<std::vector<T>> parsed(const std::vector<std::string>& texts, Parse parse, std::string_view option,
                                     const std::string& values, std::ostream& err) {
    std::vector<T> found;
    for (const std::string& text : texts) {
        const std::optional<T> value = parse(text);
        // Stops at the first bad value and reports it here, so a caller that gets nothing back
        // only has to return the status.
        if (!value) {
            (void)usage_error(err, "list",
                              "bad value " + content::in_quotes(text) + " for " + std::string(option) + "; it is " +
                                  values);
            return std::nullopt;
        }
        found.push_back(*value);
    }
    return found;
}

template <typename T, typename V> bool matches(const std::vector<T>& wanted, const V& value) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), value) != wanted.end();
}

} // namespace

std::string levels_text() {
    return "from " + std::to_string(level_range.lowest) + " to " + std::to_string(level_range.highest);
}

int list_command(const ListOptions& options, std::ostream& out, std::ostream& err) {
    // Every filter is parsed before a name is printed, so bad usage leaves the output empty. With
    // both a bad section and a bad level, only the section is reported.
    const auto sections = parsed<ScreenSection>(options.sections, parse_section, "--section", "ltr, lts or side", err);
    if (!sections) return exit_status(Outcome::BadUsage);
    const auto levels = parsed<std::uint8_t>(options.levels, parse_level, "--level", "a level " + levels_text(), err);
    if (!levels) return exit_status(Outcome::BadUsage);
    const auto families = parsed<LoaderFamily>(options.families, parse_family, "--family", "tap or hold", err);
    if (!families) return exit_status(Outcome::BadUsage);
    for (const navigation::ScreenEntry& e : navigation::all_screens()) {
        if (!matches(*sections, e.section) || !matches(*families, e.family)) continue;
        // A screen without a level is listed only when no --level was given; the test of e.level
        // must come before it is dereferenced. With --level 2 --level 3, a level 3 screen passes
        // and one without a level is skipped.
        if (!levels->empty() && (!e.level || !matches(*levels, *e.level))) continue;
        out << e.name << '\n';
    }
    // A filter that matches no screen still ends as Done, with no output.
    return exit_status(Outcome::Done);
}

int show_command(std::string_view name, std::ostream& out, std::ostream& err) {
    const navigation::ScreenEntry* e = navigation::lookup(name);
    // The complaint and the near names go to err, so out stays empty for a name that is not found.
    if (e == nullptr) {
        err << "screens show: " << content::in_quotes(name) << " is no screen name of the catalogue"
            << content::did_you_mean(content::near_catalogue_screens().near(name)) << '\n';
        return exit_status(Outcome::NotThere);
    }
    out << "name: " << e->name << '\n'
        << "section: " << navigation::to_string(e->section) << '\n'
        << "level: " << (e->level ? std::to_string(*e->level) : std::string("none")) << '\n'
        << "family: " << navigation::to_string(e->family) << '\n'
        << "single-instance: " << (e->single_instance ? "yes" : "no") << '\n'
        << "loader: " << e->loader_class << '\n'
        << "operation: " << e->operation << '\n';
    return exit_status(Outcome::Done);
}

} // namespace app::cli
