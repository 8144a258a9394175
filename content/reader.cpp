// Reading content documents with precise errors.
//
// [SECTION] Scan      size, nesting, UTF-8 and NUL bytes, checked before the parser sees the text
// [SECTION] Parse     syntax errors by line and column
// [SECTION] Schema    the words of the format's messages
// [SECTION] Reading   the parser's events straight into the model, each value checked where
//                     it stands; keys given twice; then the binder, all findings in document order
// [SECTION] Entry     text, file (read in pieces) and stream: the fast reader first, the parser
//                     where it gives up
#include "content/reader.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "content/event_reader.hpp"
#include "content/text_file.hpp"
#include "content/utf8.hpp"

namespace content {
namespace {

using Json = nlohmann::ordered_json;

using detail::hex_byte;
using detail::Utf8;
using detail::utf8_at;

/// The text as a JSON string literal, pure ASCII: NUL shows as \u0000.
std::string json_literal(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
}

/// The start of a long text, cut at a character boundary.
std::string_view shortened(std::string_view text, std::size_t limit = 40) noexcept {
    if (text.size() <= limit) return text;
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0U) == 0x80U) --limit;
    return text.substr(0, limit);
}

Diagnostic error_at(const Place& place, std::string message) {
    return Diagnostic{Severity::Error, place, std::move(message)};
}

ReadResult refused(std::string message) {
    ReadResult result;
    result.diagnostics.push_back(Diagnostic{Severity::Error, {}, std::move(message)});
    return result;
}

// [SECTION] Scan

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1; ///< in characters, not bytes
};

std::string line_and_column(TextPosition at) {
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

/// Counts lines and columns over a text given whole or in pieces (valid UTF-8).
struct PositionCount {
    TextPosition at;
    void feed(std::string_view piece) noexcept {
        for (const char c : piece) {
            if (c == '\n') {
                ++at.line;
                at.column = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
                ++at.column;
            }
        }
    }
};

/// The line and column of a byte offset (the text before it is valid UTF-8).
TextPosition position_of(std::string_view text, std::size_t offset) {
    PositionCount count;
    count.feed(text.substr(0, std::min(offset, text.size())));
    return count.at;
}

/// The scan of a text, given whole or in pieces: why it is no document to parse (nesting too
/// deep, or a byte that is no UTF-8), and where its first NUL byte is. The parser would take
/// a NUL for the end of the text, so the scan ends there, and an error of the parser at or
/// after it is the NUL's.
class Scan {
public:
    /// Scans the next piece of the text and gives how much of it was scanned: all of it but
    /// the start of a character that the next piece ends (it comes again, first in that
    /// piece), or less once a problem or a NUL is found.
    std::size_t feed(std::string_view piece, bool last) {
        std::size_t i = 0;
        while (i < piece.size() && !done()) {
            const auto byte = static_cast<unsigned char>(piece[i]);
            if (byte >= 0x80) {
                const Utf8 character = utf8_at(piece, i);
                if (!character.problem.empty() && !last && i + 4 > piece.size()) break; // cut by the piece
                if (!character.problem.empty()) {
                    fail(offset_ + i, "invalid UTF-8: " + character.problem);
                    break;
                }
                escaped_ = false;
                i += character.length;
                continue;
            }
            if (byte == 0) {
                nul_ = offset_ + i;
                break;
            }
            if (in_string_) {
                if (escaped_) {
                    escaped_ = false;
                } else if (byte == '\\') {
                    escaped_ = true;
                } else if (byte == '"') {
                    in_string_ = false;
                }
            } else if (byte == '"') {
                in_string_ = true;
            } else if (byte == '[' || byte == '{') {
                if (++depth_ > max_nesting_depth) {
                    fail(offset_ + i, "lists and objects nest deeper than " + std::to_string(max_nesting_depth) +
                                          " levels; the document is not read");
                    break;
                }
            } else if ((byte == ']' || byte == '}') && depth_ > 0) {
                --depth_;
            }
            ++i;
        }
        offset_ += i;
        return i;
    }

    [[nodiscard]] bool done() const noexcept { return problem_ || nul_ != std::string_view::npos; }
    /// What is wrong, without its place, and the byte where it is.
    [[nodiscard]] const std::optional<std::string>& problem() const noexcept { return problem_; }
    [[nodiscard]] std::size_t problem_at() const noexcept { return problem_at_; }
    /// The first NUL byte, or npos.
    [[nodiscard]] std::size_t nul() const noexcept { return nul_; }

private:
    void fail(std::size_t at, std::string message) {
        problem_ = std::move(message);
        problem_at_ = at;
    }

    std::size_t offset_ = 0;
    std::size_t depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
    std::optional<std::string> problem_;
    std::size_t problem_at_ = 0;
    std::size_t nul_ = std::string_view::npos;
};

// [SECTION] Parse

/// The parser's message without its own tag and byte-counted position, escaped: it quotes the
/// bytes it last read, which may be anything.
std::string parser_message(const std::string& what) {
    std::string_view message = what;
    if (message.starts_with("[json.exception.")) {
        if (const auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    if (message.starts_with("parse error at line ")) {
        if (const auto column = message.find(", column "); column != std::string_view::npos) {
            if (const auto colon = message.find(": ", column); colon != std::string_view::npos) {
                message.remove_prefix(colon + 2);
            }
        }
    }
    return escaped(message);
}

// [SECTION] Schema

/// What a string value is, for a message that says it is not what was expected.
std::string described_string(std::string_view text) {
    const std::string_view start = shortened(text);
    return "the string " + json_literal(start) + (start.size() < text.size() ? "..." : "");
}

/// Why a document whose top level is `shown` (a list, a number, ...) is no content.
std::string not_a_document(std::string_view shown) {
    return "a content document is an object that holds 'screens' (each screen's name with its list of "
           "objects) and may hold 'start' (the screen opened first) and '$schema' (the schema's URI, for "
           "editors), not " + std::string(shown);
}

/// The edit distance, for suggesting a key that was meant.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

/// What a message calls an object of the kind.
std::string_view kind_words(KeyKind kind) noexcept {
    switch (kind) {
    case KeyKind::Document: return "a content document";
    case KeyKind::Screen: return "a screen written as an object";
    case KeyKind::Object: return "an object";
    case KeyKind::Component: return "a component";
    }
    return "an object";
}

std::string unknown_key(std::string_view key, KeyKind kind) {
    std::string message = "unknown key " + in_quotes(key) + "; " + std::string(kind_words(kind)) + " has only the keys " +
                          key_list(kind);
    std::string_view suggestion;
    std::size_t best = 3;
    for (const KeyInfo& known : content_keys) {
        if (known.kind != kind) continue;
        if (const std::size_t d = distance(key, known.text); d < best) {
            best = d;
            suggestion = known.text;
        }
    }
    if (!suggestion.empty()) message += " (did you mean " + in_quotes(suggestion) + "?)";
    return message;
}

/// Where a text may break its lines (a paragraph's text) or not (a name, a label, a title).
enum class Breaks : unsigned char { No, Yes };

/// Why a text cannot be a name or shown: a NUL or another control character in it, if any:
/// C0, DEL, and C1 (U+0080 to U+009F, which a terminal may take for the start of an escape
/// sequence, as U+009B is ESC [). A paragraph may hold line breaks and tabs.
std::optional<std::string> control_character_in(std::string_view text, Breaks breaks = Breaks::No) {
    // Eight bytes at a time past printable ASCII, which nearly every text is.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, text.data() + i, sizeof v);
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        const std::uint64_t del = v ^ (ones * 0x7F);
        if ((((v - ones * 0x20) & ~v) | ((del - ones) & ~del) | v) & highs) break;
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0) return "contains a NUL character (\\u0000) at byte " + std::to_string(i);
        if (breaks == Breaks::Yes && (byte == '\n' || byte == '\t')) continue;
        if (byte < 0x20 || byte == 0x7F) {
            return "contains the control character " + hex_byte(byte) + " at byte " + std::to_string(i);
        }
        // The text is UTF-8: U+0080 to U+009F are 0xC2 and a byte from 0x80 to 0x9F.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto code = static_cast<unsigned char>(text[i + 1]);
            return std::string("contains the control character U+00") + hex[code >> 4U] + hex[code & 0xFU] +
                   " at byte " + std::to_string(i);
        }
    }
    return std::nullopt;
}

// [SECTION] Reading

/// Builds the content from the parser's events as they come, with no document in between:
/// each value is checked against the format where it stands, and a value that is left out
/// (the second of a key given twice) is skipped without a look. Findings are kept as the old
/// two passes made them: the keys given twice first, then the format's, then the binder's,
/// and sorted by place at the end. The error after the first `max_errors` (0: no limit) stops
/// the reading, so that a document full of errors costs no more than its first ones.
class ContentBuilder {
public:
    ContentBuilder(Content& content, std::size_t max_errors) : content_(content), max_errors_(max_errors) {}

    // The events of the document's values, from either reader (see EventReader).
    bool null() { return scalar(Scalar{"null"}); }
    bool boolean(bool v) {
        Scalar value{v ? "true" : "false"};
        value.truth = v;
        value.is_boolean = true;
        return scalar(value);
    }
    bool number(std::string_view text) {
        Scalar value;
        value.number = text;
        return scalar(value);
    }
    bool string(std::string_view text) {
        Scalar value;
        value.text = text;
        value.is_string = true;
        return scalar(value);
    }
    bool start_object() { return open(true); }
    bool start_array() { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string_view name);

    /// Binds what was read, when it can be, and gives every finding in document order.
    [[nodiscard]] std::vector<Diagnostic> finish(const host::ClassRegistry& registry);
    /// Whether there were more errors than the limit: the reading stopped at the one after it.
    [[nodiscard]] bool stopped() const noexcept { return stopped_; }

private:
    /// What a frame is: where in the format the values inside it stand.
    enum class Kind : unsigned char {
        Document,   ///< the root object
        Screens,    ///< the object of screens
        Screen,     ///< a screen written as an object: its title and its objects
        Objects,    ///< a screen's list of objects, or an object's children
        Object,     ///< an object of a screen
        Components, ///< an object's list of components
        Component,  ///< a component
        Bindings,   ///< 'activate' or 'onLongClick'
        Opaque,     ///< a value of no use (the wrong type, an unknown key): only its keys are checked
        Skipped,    ///< the value of a key given twice, left out unread
    };

    /// The key whose value comes next in an object: one of the format's (from the key table),
    /// or none, an unknown key, or one given twice.
    enum class Field : unsigned char {
#define CONTENT_KEY(kind, field, text, written) kind##_##field,
#include "content/keys.def"
        None,
        Unknown,
        Duplicate,
    };
    static constexpr Field field_of(Key key) noexcept { return static_cast<Field>(key); }
    /// The kind of the format's object that a frame reads, if it is one.
    static std::optional<KeyKind> key_kind(Kind kind) noexcept {
        switch (kind) {
        case Kind::Document: return KeyKind::Document;
        case Kind::Screen: return KeyKind::Screen;
        case Kind::Object: return KeyKind::Object;
        case Kind::Component: return KeyKind::Component;
        default: return std::nullopt;
        }
    }

    struct Frame {
        Kind kind = Kind::Document;
        bool is_object = false;
        Field field = Field::None;
        std::size_t count = 0;            ///< the items of a list, or the keys of an object, so far
        std::vector<ObjectSpec>* objects = nullptr; ///< where a list's objects are built
        std::vector<ObjectSpec>* target = nullptr;  ///< where they go when the list ends
        ScreenSpec* screen = nullptr;               ///< the screen whose value comes next, or that is read
        ObjectSpec* object = nullptr;
        ComponentSpec* component = nullptr;
        std::vector<Binding>* bindings = nullptr;
        bool broken = false; ///< an object with a component that cannot be read, or such a component
        /// The position of each key that is no field of the format, or of any key in an opaque object.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> other_keys{};
    };

    struct Scalar {
        const char* shown = nullptr; ///< how a message describes it, unless it is a string or a number
        std::string_view text{};     ///< a string's text
        bool is_string = false;
        bool truth = false;
        bool is_boolean = false;
        std::string_view number{}; ///< a number as the document writes it
    };

    [[nodiscard]] static std::string described(const Scalar& value) {
        if (value.is_string) return described_string(value.text);
        // As the parser gives its value: 1E2 is 100.0, -0 is 0, 1e999 is out of range.
        if (!value.number.empty()) return "the number " + Json::parse(value.number, nullptr, false).dump();
        return value.shown;
    }

    void fail(std::string message) {
        if (!stopped_) keep(found_, error_at(place_.place(), std::move(message)));
    }
    /// Keeps a finding while the limit allows; the one after it stops the reading, and the
    /// parser's next event ends the parse.
    void keep(std::vector<Diagnostic>& findings, Diagnostic finding) {
        if (stopped_) return;
        if (max_errors_ != 0 && kept_ == max_errors_) {
            stopped_ = true;
            return;
        }
        ++kept_;
        findings.push_back(std::move(finding));
    }

    // A binder finding at a place whose fault is reported already is left out: exact places
    // for one value, subtrees for a value that stands in for something unreadable.
    void taint(const Place& place) { tainted_.insert(place); }
    void taint_below(const Place& place) { tainted_below_.insert(place); }
    [[nodiscard]] bool tainted(const Place& place) const {
        if (tainted_.contains(place)) return true;
        if (tainted_below_.empty()) return false;
        for (std::size_t levels = 0; levels <= place.depth(); ++levels) {
            if (tainted_below_.contains(place.first(levels))) return true;
        }
        return false;
    }

    /// A value begins: inside a list, its index is its place.
    void begin_value() {
        if (!frames_.empty() && !frames_.back().is_object) place_.push_index(frames_.back().count++);
    }
    /// A value ends: its key or index leaves the place.
    void end_value() {
        if (!frames_.empty()) place_.pop();
    }

    bool scalar(const Scalar& value);
    bool open(bool is_object);
    bool close();
    /// What a value that is not a container means where it stands.
    void read_scalar(Frame& frame, const Scalar& value);
    /// The frame that a container begins where it stands; errors for one of the wrong type.
    Frame open_in(Frame* parent, bool is_object);
    void close_object(Frame& frame);
    /// A list of objects, built where growing it moves nothing that is finished and moved
    /// whole, at its end, into a vector of its exact size.
    Frame objects_into(std::vector<ObjectSpec>* target) {
        Frame list{Kind::Objects};
        if (scratch_.size() == open_lists_) scratch_.emplace_back();
        list.objects = &scratch_[open_lists_++];
        list.target = target;
        return list;
    }

    /// A string for a name: no NUL, no control characters (but the breaks a paragraph may have).
    std::optional<std::string_view> name_text(const Scalar& value, std::string_view what, Breaks breaks = Breaks::No) {
        if (!value.is_string) {
            fail(std::string(what) + " must be a string, not " + described(value));
            return std::nullopt;
        }
        if (auto problem = control_character_in(value.text, breaks)) {
            fail(std::string(what) + " " + json_literal(shortened(value.text)) + " " + *problem);
            return std::nullopt;
        }
        return value.text;
    }
    /// Reads a name; one that cannot be read is reported, and kept from the binder.
    template <class Text>
    bool read_name(const Scalar& value, std::string_view what, Text& name) {
        const std::optional<std::string_view> read = name_text(value, what);
        if (!read) {
            taint(place_.place());
            return false;
        }
        name = *read;
        return true;
    }
    /// A text that is shown (a label, a title, a paragraph, a picture's path): an empty one is
    /// an error, since leaving the key out says the same.
    std::optional<std::string_view> shown_text(const Scalar& value, std::string_view what, std::string_view absent,
                                               Breaks breaks = Breaks::No) {
        const std::optional<std::string_view> shown = name_text(value, what, breaks);
        if (shown && shown->empty()) {
            fail(std::string(what) + " is empty; leave it out " + std::string(absent));
            return std::nullopt;
        }
        return shown;
    }
    void read_shown(const Scalar& value, std::string_view what, std::string_view absent, std::string& into) {
        if (const std::optional<std::string_view> shown = shown_text(value, what, absent)) into = *shown;
    }
    /// Where the position of a key of the format is kept, in what the frame reads.
    KeyPosition& position_of_key(Frame& frame, Key key) noexcept {
        switch (key) {
#define DOCUMENT_KEY(field, text, written) case Key::Document_##field: return content_.keys.field;
#define SCREEN_KEY(field, text, written) case Key::Screen_##field: return frame.screen->keys.field;
#define OBJECT_KEY(field, text, written) case Key::Object_##field: return frame.object->keys.field;
#define COMPONENT_KEY(field, text, written) case Key::Component_##field: return frame.component->keys.field;
#include "content/keys.def"
        }
        return content_.keys.start; // every key is one of the above
    }
    void read_binding(const Scalar& value, std::vector<Binding>& bindings);
    void taint_calls_to_unreadable(const ObjectSpec& object, const Place& place);

    Content& content_;
    PlaceTrail place_; ///< where the builder is
    std::vector<Frame> frames_;
    std::deque<std::vector<ObjectSpec>> scratch_; ///< one for each list of objects open
    std::size_t open_lists_ = 0;
    std::vector<Diagnostic> duplicates_; ///< keys given twice
    std::vector<Diagnostic> found_;      ///< the format's findings
    std::set<Place> tainted_;
    std::set<Place> tainted_below_;
    bool bindable_ = false;
    bool has_screens_ = false;
    std::size_t max_errors_;
    std::size_t kept_ = 0;
    bool stopped_ = false;
};

/// The parser's events, handed to the builder: the reading that places every fault of a
/// document that the fast reader does not take.
class ParserEvents {
public:
    explicit ParserEvents(ContentBuilder& builder) noexcept : builder_(builder) {}

    bool null() { return builder_.null(); }
    bool boolean(bool v) { return builder_.boolean(v); }
    // Written back, an integer is the text that the parser reads as the same number.
    bool number_integer(Json::number_integer_t v) { return builder_.number(Json(v).dump()); }
    bool number_unsigned(Json::number_unsigned_t v) { return builder_.number(Json(v).dump()); }
    bool number_float(Json::number_float_t /*v*/, const Json::string_t& text) { return builder_.number(text); }
    bool string(Json::string_t& v) { return builder_.string(v); }
    bool binary(Json::binary_t& /*v*/) { return true; } // JSON text has none
    bool start_object(std::size_t /*size*/) { return builder_.start_object(); }
    bool start_array(std::size_t /*size*/) { return builder_.start_array(); }
    bool end_object() { return builder_.end_object(); }
    bool end_array() { return builder_.end_array(); }
    bool key(Json::string_t& name) { return builder_.key(name); }

    bool parse_error(std::size_t position, const std::string& /*last_token*/, const nlohmann::detail::exception& e) {
        error_position_ = position;
        error_ = e.what();
        return false;
    }

    /// The parser's message, when it stopped, and the bytes it had read by then.
    [[nodiscard]] const std::optional<std::string>& error() const noexcept { return error_; }
    [[nodiscard]] std::size_t error_position() const noexcept { return error_position_; }

private:
    ContentBuilder& builder_;
    std::optional<std::string> error_;
    std::size_t error_position_ = 0;
};

bool ContentBuilder::key(std::string_view name) {
    Frame& frame = frames_.back();
    // The position among the object's keys that are not given twice.
    const std::size_t position = std::min<std::size_t>(frame.count, last_key);
    // A key's position (its first one, when given twice) and whether this is its first time.
    // Its text for the place is one that outlives the level: the key table's, or a map's.
    std::string_view lasting;
    auto other = [&]() -> std::pair<std::size_t, bool> {
        if (!frame.other_keys) frame.other_keys = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        const auto [it, added] = frame.other_keys->try_emplace(std::string(name), position);
        lasting = it->first;
        return {it->second, added};
    };
    Field field = Field::Unknown;
    bool added = true;
    std::size_t at = position;
    if (const std::optional<KeyKind> kind = key_kind(frame.kind)) {
        if (const std::optional<Key> known = find_key(*kind, name)) {
            field = field_of(*known);
            KeyPosition& first_at = position_of_key(frame, *known);
            added = first_at == absent_key;
            if (added) first_at = static_cast<KeyPosition>(position);
            at = first_at;
            lasting = key_text(*known);
        } else {
            std::tie(at, added) = other();
        }
    } else if (frame.kind == Kind::Screens) {
        const auto [it, is_new] = content_.keys.screen.try_emplace(std::string(name), static_cast<KeyPosition>(position));
        field = Field::None;
        added = is_new;
        at = it->second;
        lasting = it->first;
    } else if (frame.kind == Kind::Opaque) {
        std::tie(at, added) = other();
    } else { // keys of a skipped value are not looked at
        place_.push_key(name, position);
        frame.field = Field::Duplicate;
        return !stopped_;
    }
    place_.push_lasting_key(lasting, at);
    if (!added) {
        keep(duplicates_, error_at(place_.place(), "the key " + in_quotes(name) + " is given twice in one object"));
        frame.field = Field::Duplicate;
        return !stopped_;
    }
    ++frame.count;
    frame.field = field;
    if (field == Field::Unknown && frame.kind != Kind::Opaque && !(frame.kind == Kind::Document && name == "$schema")) {
        fail(unknown_key(name, *key_kind(frame.kind)));
    }
    if (frame.kind == Kind::Screens) {
        if (auto problem = control_character_in(name)) {
            fail("the screen name " + json_literal(shortened(name)) + " " + *problem);
            taint(place_.place());
        }
        frame.screen = &content_.screens[std::string(name)];
    }
    return !stopped_;
}

bool ContentBuilder::scalar(const Scalar& value) {
    begin_value();
    if (frames_.empty()) {
        fail(not_a_document(described(value)));
    } else {
        read_scalar(frames_.back(), value);
    }
    end_value();
    return !stopped_;
}

void ContentBuilder::read_scalar(Frame& frame, const Scalar& value) {
    switch (frame.kind) {
    case Kind::Document:
        if (frame.field == Field::Document_start) {
            read_name(value, "the start screen", content_.start);
        } else if (frame.field == Field::Document_screens) {
            has_screens_ = true;
            fail("'screens' must be an object of screen name to list of objects, not " + described(value));
        } else if (frame.field == Field::Document_schema && !value.is_string) {
            fail("'$schema' must be a string, the URI of a JSON Schema, not " + described(value));
        }
        break;
    case Kind::Screens:
        if (frame.field != Field::Duplicate) {
            fail("a screen must be a list of objects, or an object with a 'title' and its 'objects', not " +
                 described(value));
        }
        break;
    case Kind::Screen:
        if (frame.field == Field::Screen_title) {
            read_shown(value, "the title", "to show the screen's name", frame.screen->title);
        } else if (frame.field == Field::Screen_objects) {
            fail("'objects' must be a list, not " + described(value));
        }
        break;
    case Kind::Objects:
        fail("an object on a screen must be a JSON object with a 'name', not " + described(value));
        taint_below(place_.place());
        frame.objects->emplace_back();
        break;
    case Kind::Object: {
        ObjectSpec& object = *frame.object;
        switch (frame.field) {
        case Field::Object_name: read_name(value, "the object name", object.name); break;
        case Field::Object_label: read_shown(value, "the label", "to show the object's name", object.label); break;
        case Field::Object_text:
            if (auto text = shown_text(value, "the text", "when the object shows no text", Breaks::Yes)) {
                object.material.edit().text = *text;
            }
            break;
        case Field::Object_picture:
            if (auto picture = shown_text(value, "the picture", "when the object shows no picture")) {
                object.material.edit().picture = *picture;
            }
            break;
        case Field::Object_alt:
            // Empty is allowed: a picture that only decorates, which a screen reader passes over.
            if (const std::optional<std::string_view> alt = name_text(value, "the alt text")) object.material.edit().alt = std::string(*alt);
            break;
        case Field::Object_components: fail("'components' must be a list, not " + described(value)); break;
        case Field::Object_activate: fail("'activate' must be a list, not " + described(value)); break;
        case Field::Object_children: fail("'children' must be a list, not " + described(value)); break;
        default: break;
        }
        break;
    }
    case Kind::Components:
        fail("a component must be a JSON object with a 'class', not " + described(value));
        taint_below(place_.place());
        frames_[frames_.size() - 2].broken = true; // the object that holds the list
        // The component stands in its list, so that the positions of the others hold.
        frame.object->components.emplace_back();
        break;
    case Kind::Component: {
        ComponentSpec& component = *frame.component;
        switch (frame.field) {
        case Field::Component_class_name:
            if (!read_name(value, "the class name", component.class_name)) frame.broken = true;
            break;
        case Field::Component_on_long_click:
            // The setting stands even when its value is unreadable, so that the binder still
            // says whether the class has it.
            component.has_on_long_click = true;
            fail("'onLongClick' must be a list, not " + described(value));
            break;
        case Field::Component_dont_destroy:
            component.has_dont_destroy = true;
            component.dont_destroy = value.is_boolean && value.truth;
            if (!value.is_boolean) fail("'dontDestroy' must be true or false, not " + described(value));
            break;
        default: break;
        }
        break;
    }
    case Kind::Bindings: read_binding(value, *frame.bindings); break;
    case Kind::Opaque:
    case Kind::Skipped: break;
    }
}

void ContentBuilder::read_binding(const Scalar& value, std::vector<Binding>& bindings) {
    Binding& binding = bindings.emplace_back();
    const std::optional<std::string_view> call = name_text(value, "a binding");
    if (!call) {
        taint(place_.place());
        return;
    }
    const auto dot = call->find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call->size()) {
        fail("the binding " + in_quotes(*call) + " must have the form \"Class.Operation\"");
        taint(place_.place());
        return;
    }
    const std::string_view text = *call;
    binding.class_name = text.substr(0, dot);
    binding.operation = text.substr(dot + 1);
}

bool ContentBuilder::open(bool is_object) {
    begin_value();
    Frame* parent = frames_.empty() ? nullptr : &frames_.back();
    Frame frame = open_in(parent, is_object);
    frame.is_object = is_object;
    frames_.push_back(std::move(frame));
    return !stopped_;
}

ContentBuilder::Frame ContentBuilder::open_in(Frame* parent, bool is_object) {
    const char* shown = is_object ? "an object" : "a list";
    Frame opaque{Kind::Opaque};
    if (parent == nullptr) {
        if (is_object) {
#define DOCUMENT_KEY(field, text, written) content_.keys.field = absent_key;
#include "content/keys.def"
            return Frame{Kind::Document};
        }
        fail(not_a_document(shown));
        return opaque;
    }
    if (parent->field == Field::Duplicate || parent->kind == Kind::Skipped) return Frame{Kind::Skipped};
    Scalar container;
    container.shown = shown;
    switch (parent->kind) {
    case Kind::Document:
        if (parent->field == Field::Document_screens) {
            has_screens_ = true;
            if (is_object) {
                bindable_ = true;
                return Frame{Kind::Screens};
            }
        }
        read_scalar(*parent, container);
        return opaque;
    case Kind::Screens: {
        ScreenSpec& screen = *parent->screen;
        if (!is_object) {
            screen.keys.form = ScreenKeys::Form::List;
            return objects_into(&screen.objects);
        }
        screen.keys = ScreenKeys::absent();
        screen.keys.form = ScreenKeys::Form::Object;
        Frame object{Kind::Screen};
        object.screen = &screen;
        return object;
    }
    case Kind::Screen:
        if (!is_object && parent->field == Field::Screen_objects) return objects_into(&parent->screen->objects);
        read_scalar(*parent, container);
        return opaque;
    case Kind::Objects: {
        if (!is_object) break;
        Frame object{Kind::Object};
        object.object = &parent->objects->emplace_back();
        object.object->keys = ObjectKeys::absent();
        return object;
    }
    case Kind::Object:
        if (!is_object) {
            ObjectSpec& object = *parent->object;
            Frame list{parent->field == Field::Object_components ? Kind::Components
                       : parent->field == Field::Object_activate  ? Kind::Bindings
                                                                  : Kind::Objects};
            switch (parent->field) {
            case Field::Object_components: list.object = &object; return list;
            case Field::Object_activate: list.bindings = &object.activate; return list;
            case Field::Object_children: return objects_into(&object.children.edit());
            default: break;
            }
        }
        read_scalar(*parent, container);
        return opaque;
    case Kind::Components: {
        if (!is_object) break;
        Frame component{Kind::Component};
        component.component = &parent->object->components.emplace_back();
        component.component->keys = ComponentKeys::absent();
        return component;
    }
    case Kind::Component:
        if (!is_object && parent->field == Field::Component_on_long_click) {
            parent->component->has_on_long_click = true;
            Frame list{Kind::Bindings};
            list.bindings = &parent->component->on_long_click;
            return list;
        }
        read_scalar(*parent, container);
        return opaque;
    case Kind::Bindings:
    case Kind::Opaque:
    case Kind::Skipped: break;
    }
    read_scalar(*parent, container);
    return opaque;
}

bool ContentBuilder::close() {
    Frame& frame = frames_.back();
    if (frame.kind == Kind::Object || frame.kind == Kind::Component || frame.kind == Kind::Document) close_object(frame);
    if (frame.kind == Kind::Objects) {
        frame.target->assign(std::make_move_iterator(frame.objects->begin()), std::make_move_iterator(frame.objects->end()));
        frame.objects->clear();
        --open_lists_;
    }
    frames_.pop_back();
    end_value();
    return !stopped_;
}

void ContentBuilder::close_object(Frame& frame) {
    if (frame.kind == Kind::Document) {
        if (!has_screens_) fail("the key 'screens' is missing; a content document needs the screens it has");
        return;
    }
    if (frame.kind == Kind::Component) {
        ComponentSpec& component = *frame.component;
        if (component.keys.class_name == absent_key) {
            fail("the component has no 'class'; every component needs one");
            taint(place_.place().key("class", absent_key));
            frame.broken = true;
        }
        // The object two frames up: its list of components is in between.
        if (frame.broken) frames_[frames_.size() - 3].broken = true;
        return;
    }
    ObjectSpec& object = *frame.object;
    if (object.keys.name == absent_key) {
        fail("the object has no 'name'; every object needs one");
        taint(place_.place().key("name", absent_key));
    }
    if (frame.broken) taint_calls_to_unreadable(object, place_.place());
}

// A call whose class matches no readable component of its object may be meant for the
// component that could not be read: the binder's "no such component" would only repeat that.
void ContentBuilder::taint_calls_to_unreadable(const ObjectSpec& object, const Place& place) {
    auto unmatched = [&](const Binding& binding) {
        return std::none_of(object.components.begin(), object.components.end(),
                            [&](const ComponentSpec& c) { return c.class_name == binding.class_name; });
    };
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        const ComponentSpec& component = object.components[i];
        if (component.on_long_click.empty()) continue;
        const Place list = place.key("components", object.keys.components).at(i).key("onLongClick", component.keys.on_long_click);
        for (std::size_t k = 0; k < component.on_long_click.size(); ++k) {
            if (unmatched(component.on_long_click[k])) taint(list.at(k));
        }
    }
    const Place activate = place.key("activate", object.keys.activate);
    for (std::size_t k = 0; k < object.activate.size(); ++k) {
        if (unmatched(object.activate[k])) taint(activate.at(k));
    }
}

std::vector<Diagnostic> ContentBuilder::finish(const host::ClassRegistry& registry) {
    if (bindable_ && !stopped_) {
        bind(content_, registry, [&](Diagnostic diagnostic) {
            if (!tainted(diagnostic.place)) keep(found_, std::move(diagnostic));
            return !stopped_;
        });
    }
    std::vector<Diagnostic> all = std::move(duplicates_);
    all.insert(all.end(), std::make_move_iterator(found_.begin()), std::make_move_iterator(found_.end()));
    std::stable_sort(all.begin(), all.end(), [](const Diagnostic& a, const Diagnostic& b) { return a.place < b.place; });
    return all;
}

// [SECTION] Entry

/// What the builder made of a document that was read to its end, or as far as it went.
ReadResult finished(ContentBuilder& builder, Content& content, const host::ClassRegistry& registry) {
    ReadResult result;
    result.diagnostics = builder.finish(registry);
    result.stopped = builder.stopped();
    if (result.diagnostics.empty()) result.content = std::move(content);
    return result;
}

/// The outcome of the parse, once the scan found nothing that stops it. `position_of_byte`
/// gives the line and column of a byte (the text before it is UTF-8).
template <class PositionOf>
ReadResult parsed(bool complete, const ParserEvents& events, ContentBuilder& builder, Content& content, std::size_t nul,
                  PositionOf position_of_byte, const host::ClassRegistry& registry) {
    // The parser counts the bytes it has read, the one at fault included; its end of input
    // at a NUL is the NUL's fault. A parse that the builder stopped met neither.
    const std::size_t position = events.error_position();
    const std::size_t offset = position > 0 ? position - 1 : 0;
    // A refused document loads nothing: what was built of it goes before its place is worked
    // out, which may read the file again.
    if (!builder.stopped() && (!complete || nul != std::string_view::npos)) content = Content{};
    if (!builder.stopped() && nul != std::string_view::npos && (complete || offset >= nul)) {
        return refused(line_and_column(position_of_byte(nul)) +
                       ": syntax error: a NUL byte (0x00), which JSON text never holds; a string may hold "
                       "one written as \\u0000");
    }
    if (!builder.stopped() && !complete) {
        return refused(line_and_column(position_of_byte(offset)) + ": " +
                       parser_message(events.error().value_or("the document is no JSON")));
    }
    return finished(builder, content, registry);
}

/// The bytes of a file read a piece at a time.
inline constexpr std::size_t piece_size = std::size_t{64} * 1024;

/// The fast reader over a text that `fill(into, size)` gives a piece at a time (how many
/// bytes it put there, fewer at the end, or nothing when the reading failed): the content
/// and its findings, or nothing where the fast reader gives up.
template <class Fill>
std::optional<ReadResult> read_fast(Fill fill, std::size_t piece, const host::ClassRegistry& registry,
                                    std::size_t max_errors) {
    Content content;
    ContentBuilder builder(content, max_errors);
    detail::EventReader reader(builder, max_nesting_depth);
    std::vector<char> buffer(std::max<std::size_t>(piece, 1));
    std::size_t kept = 0; // a token that the piece before ended inside
    std::size_t total = 0;
    for (;;) {
        if (kept == buffer.size()) buffer.resize(buffer.size() * 2); // a token longer than a piece
        const std::size_t asked = buffer.size() - kept;
        const std::optional<std::size_t> got = fill(buffer.data() + kept, asked);
        if (!got) return std::nullopt;
        total += *got;
        if (total > max_document_size) return std::nullopt;
        const bool last = *got < asked;
        const std::size_t length = kept + *got;
        const std::size_t used = reader.feed(std::string_view(buffer.data(), length), last);
        if (last || reader.status() != detail::EventStatus::Reading) break;
        kept = length - used;
        std::memmove(buffer.data(), buffer.data() + used, kept);
    }
    if (reader.status() != detail::EventStatus::Done && reader.status() != detail::EventStatus::Stopped) return std::nullopt;
    return finished(builder, content, registry);
}

/// The parser, after the scan, on a text held whole: every fault at its line and column.
ReadResult read_parsed(std::string_view text, const host::ClassRegistry& registry, std::size_t max_errors) {
    if (text.size() > max_document_size) return refused(too_large(text.size(), document_limit));
    auto position_of_byte = [&](std::size_t offset) { return position_of(text, offset); };
    Scan scan;
    scan.feed(text, true);
    if (scan.problem()) return refused(line_and_column(position_of_byte(scan.problem_at())) + ": " + *scan.problem());
    const std::string_view before_nul = text.substr(0, scan.nul());
    Content content;
    ContentBuilder builder(content, max_errors);
    ParserEvents events(builder);
    const bool complete = Json::sax_parse(before_nul.begin(), before_nul.end(), &events) && !events.error();
    return parsed(complete, events, builder, content, scan.nul(), position_of_byte, registry);
}

} // namespace

namespace detail {

std::optional<ReadResult> read_content_fast(std::string_view text, const host::ClassRegistry& registry,
                                            std::size_t max_errors, std::size_t piece) {
    if (text.size() > max_document_size) return std::nullopt;
    if (piece == 0 || piece >= text.size()) {
        Content content;
        ContentBuilder builder(content, max_errors);
        EventReader reader(builder, max_nesting_depth);
        reader.feed(text, true);
        if (reader.status() != EventStatus::Done && reader.status() != EventStatus::Stopped) return std::nullopt;
        return finished(builder, content, registry);
    }
    std::size_t at = 0;
    auto fill = [&](char* into, std::size_t size) -> std::optional<std::size_t> {
        const std::size_t n = std::min(size, text.size() - at);
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    };
    return read_fast(fill, piece, registry, max_errors);
}

ReadResult read_content_parsed(std::string_view text, const host::ClassRegistry& registry, std::size_t max_errors) {
    return read_parsed(text, registry, max_errors);
}

} // namespace detail

ReadResult read_content(std::string_view text, const host::ClassRegistry& registry, std::size_t max_errors) {
    if (std::optional<ReadResult> fast = detail::read_content_fast(text, registry, max_errors)) return std::move(*fast);
    return read_parsed(text, registry, max_errors);
}

ReadResult read_content_file(const std::string& path, const host::ClassRegistry& registry, std::size_t max_errors) {
    // A regular file is read a piece at a time, so that its text is never held whole: once by
    // the fast reader, and where it gives up, twice more: for the scan, and for the parser that
    // places every fault. Anything else is read whole, as a stream is.
    namespace fs = std::filesystem;
    std::error_code error;
    std::ifstream file;
    if (fs::is_regular_file(path, error)) file.open(path, std::ios::binary);
    const auto size = file.is_open() ? fs::file_size(path, error) : 0;
    if (!file.is_open() || error || size > max_document_size) {
        TextRead read = read_text_file(path, document_limit);
        if (!read.text) return refused(std::move(read.error));
        return read_content(*read.text, registry, max_errors);
    }
    auto fill = [&](char* into, std::size_t wanted) -> std::optional<std::size_t> {
        file.read(into, static_cast<std::streamsize>(wanted));
        if (file.bad()) return std::nullopt;
        return static_cast<std::size_t>(file.gcount());
    };
    if (std::optional<ReadResult> fast = read_fast(fill, piece_size, registry, max_errors)) return std::move(*fast);
    file.clear();
    file.seekg(0);
    // The line and column of a byte, from the text before it, read again a piece at a time:
    // only for a message.
    auto position_of_byte = [&](std::size_t offset) {
        std::ifstream again(path, std::ios::binary);
        std::vector<char> before(piece_size);
        PositionCount count;
        while (offset > 0) {
            again.read(before.data(), static_cast<std::streamsize>(std::min(offset, before.size())));
            const auto got = static_cast<std::size_t>(again.gcount());
            if (got == 0) break;
            count.feed(std::string_view(before.data(), got));
            offset -= got;
        }
        return count.at;
    };
    Scan scan;
    std::vector<char> piece(piece_size);
    std::size_t kept = 0; // the start of a character from the piece before
    std::size_t total = 0;
    errno = 0;
    while (!scan.done()) {
        file.read(piece.data() + kept, static_cast<std::streamsize>(piece.size() - kept));
        const auto got = static_cast<std::size_t>(file.gcount());
        total += got;
        const bool last = got == 0 || !file;
        const std::size_t length = kept + got;
        const std::size_t scanned = scan.feed(std::string_view(piece.data(), length), last);
        kept = length - scanned;
        if (last || total > max_document_size) break;
        std::copy(piece.begin() + static_cast<std::ptrdiff_t>(scanned), piece.begin() + static_cast<std::ptrdiff_t>(length),
                  piece.begin());
    }
    if (file.bad()) {
        return refused(std::string("the document cannot be read: ") + (errno != 0 ? std::strerror(errno) : "a read failed"));
    }
    if (total > max_document_size) {
        TextRead read = read_text_file(path, document_limit); // says so as for any file that grew
        return refused(read.text ? too_large(total, document_limit) : std::move(read.error));
    }
    if (scan.problem()) return refused(line_and_column(position_of_byte(scan.problem_at())) + ": " + *scan.problem());
    file.clear();
    file.seekg(0);
    Content content;
    ContentBuilder builder(content, max_errors);
    ParserEvents events(builder);
    const bool complete = Json::sax_parse(file, &events) && !events.error();
    if (file.bad()) {
        return refused(std::string("the document cannot be read: ") + (errno != 0 ? std::strerror(errno) : "a read failed"));
    }
    return parsed(complete, events, builder, content, scan.nul(), position_of_byte, registry);
}

ReadResult read_content_stream(std::istream& in, const host::ClassRegistry& registry, std::size_t max_errors) {
    TextRead read = read_text_stream(in, document_limit);
    if (!read.text) return refused(std::move(read.error));
    return read_content(*read.text, registry, max_errors);
}

} // namespace content
