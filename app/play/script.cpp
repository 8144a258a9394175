// Parsing play scripts: words, commands, seconds and frame counts.
#include "app/play/script.hpp"

#include "content/escape.hpp"
#include "navigation/loader_bases.hpp" // hold_threshold: what `hold NAME` holds for

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace app::play {
namespace {

/// The shortest text that reads back as the same float32.
std::string shown(float value) {
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} ? std::string(text.data(), end) : std::string("?");
}

/// A word of the script in a message: a word may be as long as its line, a message stays short.
std::string quoted(std::string_view text) { return content::in_quotes(text); }

// [SECTION] Seconds

/// A decimal written with digits and at most one point, exactly: digits / 10^scale.
struct Decimal {
    std::uint64_t digits = 0;
    unsigned scale = 0;
};

std::optional<Decimal> plain_decimal(std::string_view text) {
    Decimal decimal;
    bool point = false;
    bool any_digit = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any_digit = true;
        if (decimal.digits > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
        decimal.digits = decimal.digits * 10 + static_cast<unsigned>(c - '0');
        if (point) ++decimal.scale;
    }
    if (!any_digit) return std::nullopt;
    return decimal;
}

/// value * 10^power, unless that overflows.
std::optional<std::uint64_t> scaled(std::uint64_t value, unsigned power) {
    for (unsigned i = 0; i < power; ++i) {
        if (__builtin_mul_overflow(value, std::uint64_t{10}, &value)) return std::nullopt;
    }
    return value;
}

/// a/b as a double that rounds to the float32 nearest a/b itself, when a and b are plain
/// decimals small enough to prove it.
///
/// a/b = p/q with integers p and q. Both are exact in double when p <= 2^53, and the double
/// quotient is p/q rounded once. Rounding that to float32 could go wrong only if it moved p/q
/// onto, or across, a midpoint m between two floats. Such an m is an odd multiple of 2^e with
/// m < 2^(25+e), and e < 0 while p/q < 2^23; so p - m*q is a multiple of 2^e, and unless p/q is m
/// itself (then the double is exact and float32 rounds the true value), |p/q - m| >= 2^e / q.
/// The double's error is at most 2^-53 * p/q < 2^(e-28), which is smaller for every q < 2^27:
/// the double lies on the same side of every midpoint as p/q, and float32 rounds it as it
/// would round p/q.
std::optional<double> exact_quotient(std::string_view numerator, std::string_view denominator) {
    const std::optional<Decimal> a = plain_decimal(numerator);
    const std::optional<Decimal> b = plain_decimal(denominator);
    if (!a || !b) return std::nullopt;
    const unsigned scale = std::max(a->scale, b->scale);
    const std::optional<std::uint64_t> p = scaled(a->digits, scale - a->scale);
    const std::optional<std::uint64_t> q = scaled(b->digits, scale - b->scale);
    constexpr std::uint64_t p_limit = std::uint64_t{1} << 53;
    constexpr std::uint64_t q_limit = std::uint64_t{1} << 27;
    if (!p || !q || *q == 0 || *p > p_limit || *q >= q_limit || *p >= (*q << 23)) return std::nullopt;
    return static_cast<double>(*p) / static_cast<double>(*q);
}

/// Whether a number that from_chars found out of range is so because it is too small: a
/// decimal that rounds to zero. long double reaches far enough for any sane exponent; beyond it
/// strtold gives 0 or infinity, which still tells the two apart.
bool underflows(std::string_view text) {
    const std::string copy(text);
    return std::fabs(std::strtold(copy.c_str(), nullptr)) < 1.0L;
}

/// A part of a fraction as a double: none when it is no number; a number too small for a
/// double reads as zero (below zero it stays negative), and one too large as none.
struct Part {
    std::optional<double> value;
    bool too_small = false; ///< not zero, but nearer to it than any double
    bool too_large = false;
};

Part read_double(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return {};
    if (error == std::errc::result_out_of_range && underflows(text))
        return Part{text.starts_with('-') ? -std::numeric_limits<double>::denorm_min() : 0.0, true, false};
    if (error == std::errc::result_out_of_range) return Part{std::nullopt, false, true};
    if (error != std::errc{}) return {};
    return Part{value};
}

Seconds seconds_error(std::string_view text, std::string_view fault) {
    return Seconds{std::nullopt, quoted(text) + " " + std::string(fault)};
}

constexpr std::string_view not_a_number =
    "is not a number of seconds; write a decimal such as 0.125 or a fraction such as 1/120";
constexpr std::string_view must_be = "; seconds must be finite and not negative";

Seconds checked(std::string_view text, float value) {
    if (std::isnan(value) || std::isinf(value))
        return seconds_error(text, "is not finite" + std::string(must_be));
    if (value < 0.0F) return seconds_error(text, "is negative" + std::string(must_be));
    return Seconds{value == 0.0F ? 0.0F : value, {}}; // -0 is 0
}

Seconds fraction(std::string_view text, std::size_t slash) {
    const std::string_view numerator = text.substr(0, slash);
    const std::string_view denominator = text.substr(slash + 1);
    const Part a = read_double(numerator);
    const Part b = read_double(denominator);
    // A part that no double holds says so where it changes the quotient: a numerator too large,
    // or a divisor so small that it would read as zero. A numerator too small, or a divisor too
    // large, only makes the quotient round to zero, as a decimal too small does.
    if (a.too_large)
        return seconds_error(text, "has a part out of range: " + quoted(numerator) + " is too large for a number");
    if (b.too_small)
        return seconds_error(text, "has a part out of range: " + quoted(denominator) + " is too small to divide by");
    if (!a.value || (!b.value && !b.too_large)) return seconds_error(text, not_a_number);
    if (!std::isfinite(*a.value) || (b.value && !std::isfinite(*b.value)))
        return seconds_error(text, "is not finite" + std::string(must_be));
    if (*a.value < 0.0 || (b.value ? *b.value < 0.0 : denominator.starts_with('-')))
        return seconds_error(text, "is negative" + std::string(must_be));
    if (b.too_large) return Seconds{0.0F, {}};
    if (*b.value == 0.0) return seconds_error(text, "is not finite" + std::string(must_be));
    // Outside the exact case each side is rounded once to double and the quotient once more;
    // the float32 can then differ from the nearest one only when the true quotient lies within
    // about 2^-51 of its size from a midpoint between two floats.
    const double quotient = exact_quotient(numerator, denominator).value_or(*a.value / *b.value);
    if (!(quotient <= static_cast<double>(std::numeric_limits<float>::max())))
        return seconds_error(text, "is out of the range of a float32 number of seconds");
    return checked(text, static_cast<float>(quotient));
}

// [SECTION] Words

constexpr bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

struct Words {
    std::vector<std::string_view> words;
    std::optional<std::string> error;
};

/// The words of a line, up to a word that starts with '#', which comments out the rest.
/// Outside comments a line is printable ASCII.
Words split(std::string_view text) {
    Words found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_space(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '#') break;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x21 || byte > 0x7E) {
                static constexpr char hex[] = "0123456789ABCDEF";
                found.error = std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xF] + " in column " +
                              std::to_string(i + 1) + " is not printable ASCII; commands and names are ASCII";
                return found;
            }
            ++i;
        }
        found.words.push_back(text.substr(start, i - start));
    }
    return found;
}

// [SECTION] Commands

struct Syntax {
    std::string_view word;
    CommandKind kind;
    std::array<std::string_view, 2> arguments;
    std::size_t count;    ///< arguments it takes at most
    std::size_t required; ///< the first ones, which it needs
};

constexpr std::array<Syntax, 10> commands{{
    {"dt", CommandKind::FrameTime, {"SECONDS", {}}, 1, 1},
    {"frames", CommandKind::Frames, {"N", {}}, 1, 1},
    {"press", CommandKind::Press, {"NAME", {}}, 1, 1},
    {"release", CommandKind::Release, {"NAME", {}}, 1, 1},
    {"tap", CommandKind::Tap, {"NAME", {}}, 1, 1},
    {"hold", CommandKind::Hold, {"NAME", "SECONDS"}, 2, 1},
    {"reset", CommandKind::Reset, {"NAME", {}}, 1, 1},
    {"back", CommandKind::Back, {}, 0, 0},
    {"controls", CommandKind::Controls, {}, 0, 0},
    {"expect", CommandKind::Expect, {"NAME", {}}, 1, 1},
}};

std::string usage_of(const Syntax& syntax) {
    std::string text(syntax.word);
    for (std::size_t i = 0; i < syntax.count; ++i)
        text += i < syntax.required ? " " + std::string(syntax.arguments[i]) : " [" + std::string(syntax.arguments[i]) + "]";
    return text;
}

std::string unknown_command(std::string_view word) {
    std::string message = "unknown command " + quoted(word) + "; the commands are";
    for (std::size_t i = 0; i < commands.size(); ++i)
        message += (i == 0 ? " " : ", ") + std::string(commands[i].word);
    return message;
}

std::optional<std::string> argument_count_error(const Syntax& syntax, std::size_t given) {
    if (given < syntax.required) {
        std::string missing;
        for (std::size_t i = given; i < syntax.required; ++i)
            missing += (i == given ? "" : " ") + std::string(syntax.arguments[i]);
        return std::string(syntax.word) + ": missing " + missing + " (usage: " + usage_of(syntax) + ")";
    }
    if (given > syntax.count) {
        return std::string(syntax.word) + ": too many arguments (usage: " + usage_of(syntax) + ")";
    }
    return std::nullopt;
}

} // namespace

Seconds parse_seconds(std::string_view text) {
    if (text.empty()) return seconds_error(text, not_a_number);
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos)
        return fraction(text, slash);
    // One rounding, from the decimal straight to float32.
    float value = 0.0F;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range))
        return seconds_error(text, not_a_number);
    if (error == std::errc::result_out_of_range && !underflows(text))
        return seconds_error(text, "is out of the range of a float32 number of seconds");
    // A decimal too small for a float32 rounds to zero, which is a frame time like any other;
    // below zero it is still negative.
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? seconds_error(text, "is negative" + std::string(must_be)) : Seconds{0.0F, {}};
    return checked(text, value);
}

std::optional<std::uint64_t> covering_frames(float seconds, float frame_time) noexcept {
    if (!std::isfinite(seconds) || !std::isfinite(frame_time) || seconds < 0.0F || frame_time < 0.0F)
        return std::nullopt;
    // The loader's own sum: the float32 total after n frames is not n * dt. Taking its steps one
    // by one would take up to some 2^25 of them for one hold (a tiny frame time), so steps are
    // counted instead where their size is known. Within one binade [2^(e-1), 2^e) of the sum
    // every step that starts there adds the same amount, once one step has: a step adds dt
    // rounded to the binade's spacing u, and only a tie depends on the sum, which then comes out
    // even, and from an even sum every tie rounds the same way. Counted steps stop two spacings
    // short of the binade's end, where rounding may reach into the next binade.
    float sum = 0.0F;
    std::uint64_t frames = 0;
    for (;;) {
        const float next = sum + frame_time;
        ++frames;
        if (next >= seconds) return frames;
        if (next == sum) return std::nullopt; // the sum has stopped growing for good
        const float before = sum;
        sum = next;
        int exponent = 0;
        (void)std::frexp(sum, &exponent);
        const double top = std::ldexp(1.0, exponent);
        if (static_cast<double>(before) < top / 2.0) continue; // that step came from below the binade
        const double spacing = std::ldexp(1.0, exponent - 24);
        const double step = static_cast<double>(sum + frame_time) - static_cast<double>(sum);
        if (step <= 0.0) continue;
        // All these values are multiples of the spacing below 2^e: exact in double.
        const double room = std::floor((top - 2.0 * spacing - static_cast<double>(sum)) / step);
        if (room < 1.0) continue;
        const double needed = std::ceil((static_cast<double>(seconds) - static_cast<double>(sum)) / step);
        if (needed <= room) return frames + static_cast<std::uint64_t>(needed);
        sum = static_cast<float>(static_cast<double>(sum) + room * step);
        frames += static_cast<std::uint64_t>(room);
    }
}

ParsedLine ScriptParser::parse_line(std::string_view text, std::size_t line) {
    Words words = split(text);
    if (words.error) return ParsedLine{std::nullopt, std::move(words.error)};
    if (words.words.empty()) return {};
    const std::string_view word = words.words[0];
    const Syntax* syntax = nullptr;
    for (const Syntax& candidate : commands) {
        if (candidate.word == word) syntax = &candidate;
    }
    if (syntax == nullptr) return ParsedLine{std::nullopt, unknown_command(word)};
    if (auto error = argument_count_error(*syntax, words.words.size() - 1))
        return ParsedLine{std::nullopt, error};

    Command command;
    command.kind = syntax->kind;
    command.line = line;
    auto fail = [&](std::string message) {
        return ParsedLine{std::nullopt, std::string(word) + ": " + message};
    };
    switch (command.kind) {
    case CommandKind::FrameTime: {
        const Seconds seconds = parse_seconds(words.words[1]);
        if (!seconds.value) return fail(seconds.error);
        command.seconds = *seconds.value;
        frame_time_ = command.seconds;
        break;
    }
    case CommandKind::Frames: {
        const std::string_view count = words.words[1];
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), command.frames);
        if (error == std::errc::result_out_of_range && end == count.data() + count.size())
            return fail(quoted(count) + " is more frames than can be counted (at most " +
                        std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")");
        if (error != std::errc{} || end != count.data() + count.size())
            return fail(quoted(count) + " is not a whole number of frames");
        break;
    }
    case CommandKind::Hold: {
        command.name = words.words[1];
        // Without SECONDS, as long as a hold takes to fire.
        const Seconds seconds = words.words.size() > 2 ? parse_seconds(words.words[2]) : Seconds{navigation::hold_threshold, {}};
        if (!seconds.value) return fail(seconds.error);
        command.seconds = *seconds.value;
        const std::optional<std::uint64_t> frames = covering_frames(command.seconds, frame_time_);
        if (!frames)
            return fail("no number of frames of " + shown(frame_time_) + " s adds up to " +
                        shown(command.seconds) + " s in float32");
        command.frames = *frames;
        break;
    }
    case CommandKind::Press:
    case CommandKind::Release:
    case CommandKind::Tap:
    case CommandKind::Reset:
    case CommandKind::Expect: command.name = words.words[1]; break;
    case CommandKind::Back:
    case CommandKind::Controls: break;
    }
    return ParsedLine{std::move(command), std::nullopt};
}

std::optional<ParsedLine> ScriptReader::next() {
    while (start_ <= text_.size()) {
        const std::size_t end = std::min(text_.find('\n', start_), text_.size());
        ParsedLine parsed = parser_.parse_line(text_.substr(start_, end - start_), ++line_);
        start_ = end + 1;
        if (parsed.command || parsed.error) return parsed;
    }
    return std::nullopt;
}

/// The inputs that wait for a frame: the most while a command runs, and after it.
struct Waiting {
    std::size_t most = 0;
    std::size_t after = 0;
};

Waiting waiting_after(const Command& command, std::size_t waiting) noexcept {
    switch (command.kind) {
    case CommandKind::Press:
    case CommandKind::Release:
    case CommandKind::Tap:
    case CommandKind::Reset: return {waiting + 1, waiting + 1};
    case CommandKind::Frames: return {waiting, command.frames > 0 ? 0 : waiting};
    case CommandKind::Hold: return {waiting + 1, 1}; // its frames take what waited and its press; its release waits
    case CommandKind::FrameTime:
    case CommandKind::Back:
    case CommandKind::Controls:
    case CommandKind::Expect: break;
    }
    return {waiting, waiting};
}

ScriptErrors check_script(std::string_view text, float frame_time, std::size_t max_errors) {
    ScriptErrors found;
    ScriptReader reader(text, frame_time);
    std::size_t waiting = 0;
    bool said = false; // the frame that they wait for has too many already
    while (std::optional<ParsedLine> parsed = reader.next()) {
        if (parsed->command) {
            const Waiting now = waiting_after(*parsed->command, waiting);
            const bool too_many = now.most > max_inputs_per_frame && !said;
            said = now.after > max_inputs_per_frame;
            waiting = now.after;
            if (!too_many) continue;
            parsed->error = "more than " + std::to_string(max_inputs_per_frame) +
                            " taps, presses, releases and resets wait for one frame; run frames between them";
        }
        if (max_errors != 0 && found.errors.size() == max_errors) {
            found.stopped = true;
            break;
        }
        found.errors.push_back(ScriptError{reader.line(), std::move(*parsed->error)});
    }
    return found;
}

Script parse_script(std::string_view text, float frame_time) {
    Script script;
    ScriptReader reader(text, frame_time);
    while (std::optional<ParsedLine> parsed = reader.next()) {
        if (parsed->error) script.errors.push_back(ScriptError{reader.line(), std::move(*parsed->error)});
        if (parsed->command) script.commands.push_back(std::move(*parsed->command));
    }
    return script;
}

} // namespace app::play
