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
    return host::class_info<T>(entry(Screen).loader_class, load_operation<T, Member, Screen>);
}

template <class T, ScreenId Screen>
constexpr host::ClassInfo back_handler_row() noexcept {
    return host::class_info<T>(entry(Screen).back_handler, {});
}

#define NAVIGATION_BACK_ROW_Back(name) back_handler_row<Back_to_##name, ScreenId::name>(),
#define NAVIGATION_BACK_ROW_NoBack(name)

constexpr host::ClassInfo rows[] = {
#define SCREEN(name, instancing, back) loader_row<Loader_##name, &Loader_##name::Load_##name, ScreenId::name>(),
#include "navigation/screens.def"
#define SCREEN(name, instancing, back) NAVIGATION_BACK_ROW_##back(name)
#include "navigation/screens.def"
    host::class_info<Exit>("Exit", {}),
};

#undef NAVIGATION_BACK_ROW_Back
#undef NAVIGATION_BACK_ROW_NoBack

static_assert(std::size(rows) == screen_count + 111 + 1);

} // namespace

std::span<const host::ClassInfo> class_table() noexcept { return rows; }

} // namespace navigation
