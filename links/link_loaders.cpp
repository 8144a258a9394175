// The registry rows of the link loaders, produced from links.def.
#include "links/link_loaders.hpp"

#include "host/class_info.hpp"

namespace links {
namespace {

#define LINK(name, form) \
    constexpr host::Operation name##_operations[] = {host::operation_of<Loader_##name, &Loader_##name::Load_##name>("Load_" #name)};
#include "links/links.def"

constexpr host::ClassInfo rows[] = {
#define LINK(name, form) host::class_info<Loader_##name>("Loader_" #name, name##_operations),
#include "links/links.def"
};

} // namespace

std::span<const host::ClassInfo> class_table() noexcept { return rows; }

} // namespace links
