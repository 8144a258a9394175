// The registry rows of the link loaders, produced from links.def.
#include "links/link_loaders.hpp"

#include "host/class_info.hpp"

namespace links {
namespace {

// Builds a constant table with one row per LINK entry of links.def by expanding that list twice:
// first into a one-element operation array per loader, then into the rows that take those arrays.
// class_table() hands out a view of the table.
#define LINK(name, form, screen, fallback, what) \
    constexpr host::Operation name##_operations[] = {host::operation_of<Loader_##name, &Loader_##name::Load_##name>("Load_" #name)};
#include "links/links.def"

template <class T>
constexpr host::ClassInfo link_row(std::string_view class_name, std::span<const host::Operation> operations,
                                   std::string_view name) noexcept {
    host::ClassInfo row = host::class_info<T>(class_name, operations);
    row.role = host::Role::Link;
    row.target = name;
    row.link = T::link;
    return row;
}

// The rows stand in the order of links.def.
constexpr host::ClassInfo rows[] = {
#define LINK(name, form, screen, fallback, what) link_row<Loader_##name>("Loader_" #name, name##_operations, #name),
#include "links/links.def"
};

} // namespace

std::span<const host::ClassInfo> class_table() noexcept { return rows; }

} // namespace links
