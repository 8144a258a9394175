// The name of a class or of an operation, as content holds it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace content {

/// A class or operation name. One that the class registry knows (nearly every name content
/// holds) is a view of the registry's own text, which lives as long as the program; any other
/// name is a copy of its own. Either way it is 16 bytes, and a name of the registry costs no
/// allocation.
class Name {
public:
    Name() noexcept = default;
    Name(std::string_view text); // NOLINT(google-explicit-constructor): a name is its text
    Name(const std::string& text) : Name(std::string_view(text)) {} // NOLINT(google-explicit-constructor)
    Name(const char* text) : Name(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
    Name(const Name& other);
    Name(Name&& other) noexcept;
    Name& operator=(const Name& other);
    Name& operator=(Name&& other) noexcept;
    ~Name();

    [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }
    operator std::string_view() const noexcept { return view(); } // NOLINT(google-explicit-constructor)
    [[nodiscard]] const char* data() const noexcept { return data_; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const char* begin() const noexcept { return data_; }
    [[nodiscard]] const char* end() const noexcept { return data_ + size_; }

    /// Equal to any text that it spells, a name of either kind, a string or a view.
    template <class Text>
        requires std::is_convertible_v<const Text&, std::string_view>
    friend bool operator==(const Name& a, const Text& b) noexcept {
        return a.view() == std::string_view(b);
    }
    /// Spelled out within a text, as a string is.
    friend std::string operator+(const Name& a, std::string_view b) {
        std::string text(a.view());
        text += b;
        return text;
    }
    friend std::string operator+(std::string a, const Name& b) {
        a += b.view();
        return a;
    }
    friend std::ostream& operator<<(std::ostream& out, const Name& name);

private:
    void release() noexcept;

    const char* data_ = "";
    std::uint32_t size_ = 0;
    bool owned_ = false;
};

} // namespace content
