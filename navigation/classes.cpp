// The registry rows of every navigation class, produced from screens.def.
#include "navigation/classes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/class_info.hpp"
#include "host/contract.hpp"
#include "navigation/loaders.hpp"

namespace navigation {
namespace {

// Each operation works on what content makes, so a family shares one function for it.
template <class T, ScreenId Screen>
inline constexpr host::Operation load_operation[] = {
    host::operation_of<detail::MadeAs<T, Screen>, &detail::MadeAs<T, Screen>::load>(entry(Screen).operation)};

template <class T, ScreenId Screen>
constexpr host::ClassInfo loader_row() noexcept {
    constexpr const ScreenEntry& e = entry(Screen);
    host::ClassInfo row =
        host::class_info<T, detail::MadeAs<T, Screen>>(e.loader_class, load_operation<T, Screen>);
    row.role = e.family == LoaderFamily::hold ? host::Role::Hold : host::Role::Tap;
    row.target = e.name;
    row.single_instance = e.single_instance;
    return row;
}

template <class T, ScreenId Screen>
constexpr host::ClassInfo back_handler_row() noexcept {
    host::ClassInfo row = host::class_info<T, BackHandler>(entry(Screen).back_handler, {});
    row.role = host::Role::Back;
    row.target = entry(Screen).name;
    return row;
}

constexpr host::ClassInfo exit_row() noexcept {
    host::ClassInfo row = host::class_info<Exit>("Exit", {});
    row.role = host::Role::Quit;
    return row;
}

#define NAVIGATION_BACK_ROW_Back(name) back_handler_row<Back_to_##name, ScreenId::name>(),
#define NAVIGATION_BACK_ROW_NoBack(name)

constexpr host::ClassInfo rows[] = {
#define SCREEN(name, instancing, back) loader_row<Loader_##name, ScreenId::name>(),
#include "navigation/screens.def"
#define SCREEN(name, instancing, back) NAVIGATION_BACK_ROW_##back(name)
#include "navigation/screens.def"
    exit_row(),
};

#undef NAVIGATION_BACK_ROW_Back
#undef NAVIGATION_BACK_ROW_NoBack

static_assert(std::size(rows) == screen_count + 111 + 1);

// Where Back_to_<screen> stands among the back handlers' rows, by screen.
constexpr auto back_positions = [] {
    std::array<std::uint16_t, screen_count> positions{};
    std::uint16_t next = 0;
    for (std::size_t i = 0; i < screen_count; ++i) {
        positions[i] = next;
        if (all_screens()[i].back_target) ++next;
    }
    return positions;
}();

constexpr std::size_t index_of(ScreenId screen) noexcept { return static_cast<std::size_t>(screen); }

// The rows stand where loader_class and back_handler_class look for them.
constexpr bool rows_in_place() noexcept {
    for (const ScreenEntry& e : all_screens()) {
        if (rows[index_of(e.id)].name != e.loader_class) return false;
        if (e.back_target && rows[screen_count + back_positions[index_of(e.id)]].name != e.back_handler) return false;
    }
    return true;
}
static_assert(rows_in_place());

// Every row says what it does. (Whether a row's accessors are there is tested, not asserted
// here: the sanitizers' builds cannot compare a function's address at compile time.)
constexpr bool roles_complete() noexcept {
    for (const host::ClassInfo& row : rows) {
        if (row.role == host::Role::None) return false;
        if ((row.role == host::Role::Quit) != row.target.empty()) return false;
    }
    return true;
}
// GCC cannot compare function addresses in a constant expression under AddressSanitizer;
// every other build checks the table.
#ifndef __SANITIZE_ADDRESS__
static_assert(roles_complete(), "a navigation class lacks its role, or its role does not fit the class");
#endif

constexpr std::string_view loader_prefix = "Loader_";
constexpr std::string_view operation_prefix = "Load_";
constexpr std::string_view back_prefix = "Back_to_";

// A class name is its role word and a screen's name: the screen is found by the catalogue's
// hash, and the row by the screen.
const host::ClassInfo* find_class(std::string_view name) noexcept {
    if (name.starts_with(loader_prefix)) {
        const ScreenEntry* screen = lookup(name.substr(loader_prefix.size()));
        return screen != nullptr ? &loader_class(screen->id) : nullptr;
    }
    if (name.starts_with(back_prefix)) {
        const ScreenEntry* screen = lookup(name.substr(back_prefix.size()));
        return screen != nullptr && screen->back_target ? &back_handler_class(screen->id) : nullptr;
    }
    return name == rows[std::size(rows) - 1].name ? &rows[std::size(rows) - 1] : nullptr;
}

std::string_view find_text(std::string_view name) noexcept {
    if (const host::ClassInfo* cls = find_class(name)) return cls->name;
    if (!name.starts_with(operation_prefix)) return {};
    const ScreenEntry* screen = lookup(name.substr(operation_prefix.size()));
    return screen != nullptr ? loader_class(screen->id).operations.front().name : std::string_view{};
}

// Every row is found by its own name, and each loader's operation by its: what find_class and
// find_text rely on.
constexpr bool prefixes_fit() noexcept {
    for (const ScreenEntry& e : all_screens()) {
        if (e.loader_class.substr(0, loader_prefix.size()) != loader_prefix) return false;
        if (e.operation.substr(0, operation_prefix.size()) != operation_prefix) return false;
        if (e.back_target && e.back_handler.substr(0, back_prefix.size()) != back_prefix) return false;
    }
    const std::string_view exit = rows[std::size(rows) - 1].name;
    return !exit.starts_with(loader_prefix) && !exit.starts_with(back_prefix) && rows[std::size(rows) - 1].role == host::Role::Quit;
}
static_assert(prefixes_fit());

} // namespace

std::span<const host::ClassInfo> class_table() noexcept { return rows; }

host::ClassTable registry_table() noexcept { return host::ClassTable{rows, &find_class, &find_text}; }

const host::ClassInfo& loader_class(ScreenId screen) noexcept { return rows[index_of(screen)]; }

const host::ClassInfo& back_handler_class(ScreenId screen) noexcept {
    host::detail::expect(entry(screen).back_target, "back_handler_class: no back handler returns to that screen");
    return rows[screen_count + back_positions[index_of(screen)]];
}

} // namespace navigation
