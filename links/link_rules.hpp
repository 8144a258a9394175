// The forms that the outside links must have, checked at compile time, and, through this same
// code, by cmake/LinkSettings.cmake when the build is configured.
#pragma once

#include <string_view>

namespace links {

enum class LinkForm : unsigned char {
#define LINK_FORM(form, rule) form,
#include "links/links.def"
};

namespace detail {

constexpr bool is_host_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}
constexpr bool is_page_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}
constexpr bool is_local_char(char c) noexcept {
    return is_page_char(c) || c == '+' || c == '%';
}

// Lower-case labels of letters, digits and '-', joined by dots, at least two of them; no label
// begins or ends with '-'.
constexpr bool is_host(std::string_view host) noexcept {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.back() == '-') return false;
    bool dot = false;
    char previous = '.';
    for (char c : host) {
        if (c == '.') {
            if (previous == '.' || previous == '-') return false;
            dot = true;
        } else if (!is_host_char(c) || (c == '-' && previous == '.')) {
            return false;
        }
        previous = c;
    }
    return dot;
}

constexpr bool all_of(std::string_view text, bool (*allowed)(char) noexcept) noexcept {
    if (text.empty()) return false;
    for (char c : text) {
        if (!allowed(c)) return false;
    }
    return true;
}

// A page's name: page characters, not dots alone, since "." and ".." are the path's own dot
// segments and a browser resolves them away to Facebook's home page.
constexpr bool is_page(std::string_view page) noexcept {
    return all_of(page, is_page_char) && page.find_first_not_of('.') != std::string_view::npos;
}

constexpr bool is_facebook_host(std::string_view host) noexcept {
    return is_host(host) && (host == "facebook.com" || host.ends_with(".facebook.com"));
}

} // namespace detail

/// The rule, in words, that a link of this form must follow.
constexpr std::string_view rule_of(LinkForm form) noexcept {
    switch (form) {
#define LINK_FORM(form, rule) \
    case LinkForm::form: return rule;
#include "links/links.def"
    }
    return {};
}

/// Whether the link has its form.
constexpr bool follows(LinkForm form, std::string_view link) noexcept {
    switch (form) {
    case LinkForm::Mail: {
        constexpr std::string_view scheme = "mailto:";
        if (!link.starts_with(scheme)) return false;
        const std::string_view address = link.substr(scheme.size());
        const auto at = address.find('@');
        if (at == std::string_view::npos) return false;
        return detail::all_of(address.substr(0, at), detail::is_local_char) && detail::is_host(address.substr(at + 1));
    }
    case LinkForm::FacebookPage: {
        constexpr std::string_view scheme = "https://";
        if (!link.starts_with(scheme)) return false;
        const std::string_view rest = link.substr(scheme.size());
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return false;
        return detail::is_facebook_host(rest.substr(0, slash)) && detail::is_page(rest.substr(slash + 1));
    }
    case LinkForm::SiteHome: {
        constexpr std::string_view scheme = "https://";
        if (!link.starts_with(scheme) || !link.ends_with('/')) return false;
        return detail::is_host(link.substr(scheme.size(), link.size() - scheme.size() - 1));
    }
    }
    return false;
}

} // namespace links
