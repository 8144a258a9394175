// The fast reader of content documents: JSON text, given whole or in pieces, turned into the
// events of its values for a document that is sound (UTF-8, no NUL byte, nested no deeper than
// the limit, good JSON with nothing after it). It says nothing about any other text: it gives
// up, and the reader reads that text again with the parser that places every fault.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace content::detail {

/// The events of a document's values, as the content builder takes them; each gives false to
/// stop. A text given is valid only during the call.
template <class Events>
concept JsonEvents = requires(Events& e, std::string_view text, bool truth) {
    { e.null() } -> std::same_as<bool>;
    { e.boolean(truth) } -> std::same_as<bool>;
    { e.number(text) } -> std::same_as<bool>; ///< the number as the document writes it
    { e.string(text) } -> std::same_as<bool>;
    { e.key(text) } -> std::same_as<bool>;
    { e.start_object() } -> std::same_as<bool>;
    { e.end_object() } -> std::same_as<bool>;
    { e.start_array() } -> std::same_as<bool>;
    { e.end_array() } -> std::same_as<bool>;
};

/// How far the reading has come.
enum class EventStatus : unsigned char {
    Reading,  ///< the text so far is the start of a sound document
    Done,     ///< a sound document, every event given
    Stopped,  ///< a sound document whose events were stopped by their taker; the rest was only checked
    GaveUp,   ///< not a document that this reader takes
};

template <JsonEvents Events>
class EventReader {
public:
    EventReader(Events& events, std::size_t max_depth) noexcept : events_(events), max_depth_(max_depth) {}

    /// Reads the next piece of the text and gives how much of it was read: all of it, but for
    /// a token (a string, a number, a word) that the piece ends before its end, which must
    /// come again, first in the next piece. `last`: no piece follows.
    std::size_t feed(std::string_view piece, bool last) {
        if (status_ != EventStatus::Reading) return 0;
        const char* const begin = piece.data();
        const char* const end = begin + piece.size();
        const char* p = begin;
        if (at_start_) {
            // A byte order mark, as some editors write at the start of a UTF-8 file.
            if (piece.size() < 3 && !last && std::string_view("\xEF\xBB\xBF").starts_with(piece)) return 0;
            if (piece.starts_with("\xEF\xBB\xBF")) p += 3;
            at_start_ = false;
        }
        last_ = last;
        while (status_ == EventStatus::Reading) {
            p = skip_space(p, end);
            if (p == end) break;
            const char* const token = p;
            p = step(p, end);
            if (status_ == EventStatus::GaveUp) return 0;
            if (p == nullptr) return static_cast<std::size_t>(token - begin); // cut by the piece
        }
        if (status_ == EventStatus::Reading && last) {
            status_ = expect_ == Expect::End ? (emitting_ ? EventStatus::Done : EventStatus::Stopped) : EventStatus::GaveUp;
        }
        return static_cast<std::size_t>(p - begin);
    }

    [[nodiscard]] EventStatus status() const noexcept { return status_; }

private:
    enum class Expect : unsigned char {
        Value,        ///< the document, a list's item after ',', a key's value after ':'
        ValueOrClose, ///< just after '['
        Key,          ///< after ',' in an object
        KeyOrClose,   ///< just after '{'
        Colon,        ///< after a key
        CommaOrClose, ///< after an item or a key's value
        End,          ///< after the document: only white space
    };

    static const char* skip_space(const char* p, const char* end) noexcept {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        return p;
    }

    /// Stops the reading for good; what it gives, as a token's end, is never looked at.
    const char* give_up() noexcept {
        status_ = EventStatus::GaveUp;
        return nullptr;
    }

    /// Hands an event on while its taker reads; after a stop the text is only checked.
    template <class Call>
    void emit(Call call) {
        if (emitting_ && !call()) emitting_ = false;
    }

    /// After a value: what may follow it in the container that holds it.
    void after_value() noexcept { expect_ = depth_ == 0 ? Expect::End : Expect::CommaOrClose; }
    [[nodiscard]] bool in_object() const noexcept { return depth_ > 0 && ((objects_ >> (depth_ - 1)) & 1U) != 0; }

    /// One token at p (not white space): the byte after it, or nullptr when the piece ends
    /// inside it or the reader gave up.
    const char* step(const char* p, const char* end) {
        const char c = *p;
        switch (expect_) {
        case Expect::Colon:
            if (c != ':') return give_up();
            expect_ = Expect::Value;
            return p + 1;
        case Expect::CommaOrClose:
            if (c == ',') {
                expect_ = in_object() ? Expect::Key : Expect::Value;
                return p + 1;
            }
            return close(p, c);
        case Expect::KeyOrClose:
            if (c == '}') return close(p, c);
            [[fallthrough]];
        case Expect::Key: {
            if (c != '"') return give_up();
            const char* after = string(p, end, true);
            if (after != nullptr && status_ == EventStatus::Reading) expect_ = Expect::Colon;
            return after;
        }
        case Expect::ValueOrClose:
            if (c == ']') return close(p, c);
            [[fallthrough]];
        case Expect::Value: return value(p, end);
        case Expect::End: return give_up();
        }
        return give_up();
    }

    const char* close(const char* p, char c) {
        if (depth_ == 0 || (c == '}') != in_object() || (c != '}' && c != ']')) return give_up();
        --depth_;
        if (c == '}') {
            emit([&] { return events_.end_object(); });
        } else {
            emit([&] { return events_.end_array(); });
        }
        after_value();
        return p + 1;
    }

    const char* open(const char* p, bool object) {
        if (depth_ == max_depth_ || depth_ == 64) return give_up();
        if (object) {
            objects_ |= std::uint64_t{1} << depth_;
            emit([&] { return events_.start_object(); });
        } else {
            objects_ &= ~(std::uint64_t{1} << depth_);
            emit([&] { return events_.start_array(); });
        }
        ++depth_;
        expect_ = object ? Expect::KeyOrClose : Expect::ValueOrClose;
        return p + 1;
    }

    const char* value(const char* p, const char* end) {
        switch (*p) {
        case '{': return open(p, true);
        case '[': return open(p, false);
        case '"': {
            const char* after = string(p, end, false);
            if (after != nullptr && status_ == EventStatus::Reading) after_value();
            return after;
        }
        case 't': return word(p, end, "true", [&] { return events_.boolean(true); });
        case 'f': return word(p, end, "false", [&] { return events_.boolean(false); });
        case 'n': return word(p, end, "null", [&] { return events_.null(); });
        default: return number(p, end);
        }
    }

    template <class Call>
    const char* word(const char* p, const char* end, std::string_view spelled, Call call) {
        const auto left = static_cast<std::size_t>(end - p);
        if (left < spelled.size()) {
            if (!last_ && spelled.starts_with(std::string_view(p, left))) return nullptr;
            return give_up();
        }
        if (std::memcmp(p, spelled.data(), spelled.size()) != 0) return give_up();
        emit(call);
        after_value();
        return p + spelled.size();
    }

    static bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

    /// An integer of at most 18 digits: -?(0|[1-9][0-9]*). Any other number (a fraction, an
    /// exponent, more digits) the parser reads as a double, which may be out of range, and
    /// content holds no numbers that are not errors: the reader gives up on it.
    const char* number(const char* p, const char* end) {
        const char* q = p;
        if (q != end && *q == '-') ++q;
        const char* const digits = q;
        if (q != end && *q == '0') {
            ++q;
        } else {
            while (q != end && is_digit(*q)) ++q;
        }
        if (q == end && !last_) return nullptr; // more may follow
        if (q == digits || q - digits > 18) return give_up();
        if (q != end && (*q == '.' || *q == 'e' || *q == 'E')) return give_up();
        const std::string_view text(p, static_cast<std::size_t>(q - p));
        emit([&] { return events_.number(text); });
        after_value();
        return q;
    }

    /// Whether a byte stands for itself in a string: printable ASCII but for '"' and '\\'.
    static bool is_plain(char c) noexcept {
        static constexpr auto table = [] {
            std::array<bool, 256> plain{};
            for (std::size_t b = 0x20; b < 0x80; ++b) plain[b] = b != '"' && b != '\\';
            return plain;
        }();
        return table[static_cast<unsigned char>(c)];
    }

    /// Eight bytes at once: whether any is a quote, a backslash, a control character or no ASCII.
    static bool plain8(const char* p) noexcept {
        std::uint64_t v = 0;
        std::memcpy(&v, p, sizeof v);
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
        const std::uint64_t special = has_zero(v ^ (ones * '"')) | has_zero(v ^ (ones * '\\')) |
                                      ((v - ones * 0x20) & ~v & highs) | (v & highs);
        return special == 0;
    }

    /// The length of the UTF-8 character at p (strict: no overlong form, no surrogate, nothing
    /// past U+10FFFF), 0 for none, or the piece's end inside it (-1).
    int utf8_length(const char* p, const char* end) const noexcept {
        const auto lead = static_cast<unsigned char>(*p);
        const int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead <= 0xF4 ? 4 : 0;
        if (length == 0) return 0;
        if (end - p < length) return last_ ? 0 : -1;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(p[k]) & 0xC0U) != 0x80U) return 0;
        }
        const auto second = static_cast<unsigned char>(p[1]);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF4 && second >= 0x90))
            return 0;
        return length;
    }

    static int hex_digit(char c) noexcept {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    /// The four hex digits of \uXXXX at p (past the 'u'), or -1.
    static long hex4(const char* p) noexcept {
        long code = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hex_digit(p[k]);
            if (d < 0) return -1;
            code = code * 16 + d;
        }
        return code;
    }

    static void append_utf8(std::string& out, unsigned long code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    /// A string at p (its opening quote), handed on as a key or a value. Its text is a view of
    /// the piece unless it holds an escape, which is decoded into a buffer of the reader's own.
    const char* string(const char* p, const char* end, bool is_key) {
        const char* q = p + 1;
        const char* run = q; // the start of the text not yet copied, once an escape was met
        bool decoded = false;
        if (decoded_.capacity() == 0) decoded_.reserve(64);
        decoded_.clear();
        for (;;) {
            while (end - q >= 8 && plain8(q)) q += 8;
            while (q != end && is_plain(*q)) ++q;
            if (q == end) return last_ ? give_up() : nullptr;
            const auto byte = static_cast<unsigned char>(*q);
            if (byte == '"') break;
            if (byte < 0x20) return give_up();
            if (byte >= 0x80) {
                const int length = utf8_length(q, end);
                if (length < 0) return nullptr;
                if (length == 0) return give_up();
                q += length;
                continue;
            }
            if (byte != '\\') {
                ++q;
                continue;
            }
            // An escape: everything from here on is decoded.
            if (end - q < 2) return last_ ? give_up() : nullptr;
            decoded_.append(run, q);
            decoded = true;
            const char e = q[1];
            switch (e) {
            case '"': decoded_ += '"'; break;
            case '\\': decoded_ += '\\'; break;
            case '/': decoded_ += '/'; break;
            case 'b': decoded_ += '\b'; break;
            case 'f': decoded_ += '\f'; break;
            case 'n': decoded_ += '\n'; break;
            case 'r': decoded_ += '\r'; break;
            case 't': decoded_ += '\t'; break;
            case 'u': {
                if (end - q < 6) return last_ ? give_up() : nullptr;
                const long code = hex4(q + 2);
                if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return give_up();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A pair of surrogates: the second must follow at once.
                    if (end - q < 12) return last_ ? give_up() : nullptr;
                    const long low = q[6] == '\\' && q[7] == 'u' ? hex4(q + 8) : -1;
                    if (low < 0xDC00 || low > 0xDFFF) return give_up();
                    append_utf8(decoded_, 0x10000 + ((static_cast<unsigned long>(code) - 0xD800) << 10) +
                                              (static_cast<unsigned long>(low) - 0xDC00));
                    q += 12;
                } else {
                    append_utf8(decoded_, static_cast<unsigned long>(code));
                    q += 6;
                }
                run = q;
                continue;
            }
            default: return give_up();
            }
            q += 2;
            run = q;
        }
        std::string_view text;
        if (decoded) {
            decoded_.append(run, q);
            text = decoded_;
        } else {
            text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
        }
        if (is_key) {
            emit([&] { return events_.key(text); });
        } else {
            emit([&] { return events_.string(text); });
        }
        return q + 1;
    }

    Events& events_;
    std::size_t max_depth_;
    std::size_t depth_ = 0;
    std::uint64_t objects_ = 0; ///< bit d: the container at depth d is an object
    Expect expect_ = Expect::Value;
    EventStatus status_ = EventStatus::Reading;
    bool emitting_ = true;
    bool at_start_ = true;
    bool last_ = false;
    std::string decoded_;
};

} // namespace content::detail
