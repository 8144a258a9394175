// The bare name of a class, without namespace or template arguments, at compile time.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {
namespace detail {

// __PRETTY_FUNCTION__ rather than std::source_location, which clang 14 cannot compile with
// GCC's standard library; both compilers spell it with "T = " before the type.
template <class T>
constexpr std::string_view signature() noexcept {
    return __PRETTY_FUNCTION__;
}

// GCC: "constexpr std::string_view host::detail::signature() [with T = ns::Name; ...]"
// clang: "std::string_view host::detail::signature() [T = ns::Name]"
constexpr std::string_view type_from_signature(std::string_view sig) noexcept {
    constexpr std::string_view marker = "T = ";
    auto start = sig.find(marker);
    if (start == std::string_view::npos) return {};
    start += marker.size();
    auto end = sig.find_first_of(";]", start);
    return sig.substr(start, end - start);
}

constexpr std::string_view strip_qualification(std::string_view type) noexcept {
    // Only a '::' or '<' outside all brackets counts: those inside template arguments, a
    // function's parameters (a local class) or "{anonymous}" belong to them. The name is what
    // follows the last such '::', up to its own template arguments.
    constexpr std::size_t none = std::string_view::npos;
    std::size_t start = 0;
    std::size_t end = none;
    int depth = 0;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const char c = type[i];
        if (c == '<' || c == '(' || c == '{' || c == '[') {
            if (depth == 0 && end == none) end = i;
            ++depth;
        } else if (c == '>' || c == ')' || c == '}' || c == ']') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < type.size() && type[i + 1] == ':') {
            start = i + 2;
            end = none;
            ++i;
        }
    }
    return type.substr(start, end == none ? none : end - start);
}

} // namespace detail

/// The bare class name of T as text: "Loader_ltr_02" for navigation::Loader_ltr_02.
template <class T>
[[nodiscard]] constexpr std::string_view bare_class_name() noexcept {
    return detail::strip_qualification(detail::type_from_signature(detail::signature<T>()));
}

} // namespace host
