// The registry rows of every navigation class, produced from screens.def.
#include "navigation/classes.hpp"

#include "host/class_info.hpp"
#include "navigation/loaders.hpp"

namespace navigation {
namespace {

template <class T, auto Member, ScreenId Screen>
inline constexpr host::Operation load_operation[] = {host::operation_of<T, Member>(entry(Screen).operation)};

template <class T, auto Member, ScreenId Screen>
constexpr host::ClassInfo loader_row() noexcept {
    constexpr const ScreenEntry& e = entry(Screen);
    host::ClassInfo row = host::class_info<T>(e.loader_class, load_operation<T, Member, Screen>);
    row.role = e.family == LoaderFamily::hold ? host::Role::Hold : host::Role::Tap;
    row.target = e.name;
    row.single_instance = e.single_instance;
    return row;
}

template <class T, ScreenId Screen>
constexpr host::ClassInfo back_handler_row() noexcept {
    host::ClassInfo row = host::class_info<T>(entry(Screen).back_handler, {});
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
#define SCREEN(name, instancing, back) loader_row<Loader_##name, &Loader_##name::Load_##name, ScreenId::name>(),
#include "navigation/screens.def"
#define SCREEN(name, instancing, back) NAVIGATION_BACK_ROW_##back(name)
#include "navigation/screens.def"
    exit_row(),
};

#undef NAVIGATION_BACK_ROW_Back
#undef NAVIGATION_BACK_ROW_NoBack

static_assert(std::size(rows) == screen_count + 111 + 1);

// Every row says what it does, and a hold loader is exactly a row whose hold can be read.
constexpr bool roles_complete() noexcept {
    for (const host::ClassInfo& row : rows) {
        if (row.role == host::Role::None) return false;
        if ((row.role == host::Role::Hold) != (row.hold_state != nullptr)) return false;
        if ((row.role == host::Role::Quit) != row.target.empty()) return false;
        if (row.single_instance != (row.dont_destroy != nullptr)) return false;
    }
    return true;
}
static_assert(roles_complete(), "a navigation class lacks its role, or its role does not fit the class");

} // namespace

std::span<const host::ClassInfo> class_table() noexcept { return rows; }

} // namespace navigation
