// The bare name of a class, without namespace or template arguments, at compile time.
#pragma once

#include <source_location>
#include <string_view>

namespace host {
namespace detail {

template <class T>
constexpr std::string_view signature() noexcept {
    return std::source_location::current().function_name();
}

// "constexpr std::string_view host::detail::signature() [with T = ns::Name; ...]"
constexpr std::string_view type_from_signature(std::string_view sig) noexcept {
    constexpr std::string_view marker = "T = ";
    auto start = sig.find(marker);
    if (start == std::string_view::npos) return {};
    start += marker.size();
    auto end = sig.find_first_of(";]", start);
    return sig.substr(start, end - start);
}

constexpr std::string_view strip_qualification(std::string_view type) noexcept {
    // Drop template arguments first, so that a '::' inside them is not mistaken
    // for the type's own qualification.
    if (auto angle = type.find('<'); angle != std::string_view::npos) type = type.substr(0, angle);
    if (auto colons = type.rfind("::"); colons != std::string_view::npos) type = type.substr(colons + 2);
    return type;
}

} // namespace detail

/// The bare class name of T as text: "Loader_ltr_02" for navigation::Loader_ltr_02.
template <class T>
[[nodiscard]] constexpr std::string_view bare_class_name() noexcept {
    return detail::strip_qualification(detail::type_from_signature(detail::signature<T>()));
}

} // namespace host
