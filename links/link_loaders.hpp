// The link loaders: controls that hand a fixed outside link to the system's link handler.
#pragma once

#include <span>
#include <string_view>

#include "host/class_registry.hpp"
#include "host/runtime.hpp"
#include "links/link_rules.hpp"
#include "links/link_settings.hpp"

namespace links {

/// Hands its link over once per call, exactly as set: nothing is encoded or added.
template <LinkForm Form, const std::string_view& Link>
class LinkLoader : public host::Component {
public:
    static constexpr std::string_view link = Link;
    static_assert(follows(Form, Link), "a link build setting does not have its form; see links/link_rules.hpp");

protected:
    void hand_over() { host().open_link(link); }
};

#define LINK(name, form, screen, fallback, what)                                           \
    class Loader_##name final : public LinkLoader<LinkForm::form, settings::name> {        \
    public:                                                                                \
        void Load_##name() { this->hand_over(); }                                          \
    };
#include "links/links.def"

/// The registry rows of the four link loaders.
[[nodiscard]] std::span<const host::ClassInfo> class_table() noexcept;

} // namespace links
