// The built-in content, made from the catalogue.
#include "content/default_content.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "content/binder.hpp"
#include "host/contract.hpp"
#include "navigation/catalogue.hpp"

namespace content {
namespace {

constexpr std::string_view first_ltr = "ltr_00";

ObjectSpec control(std::string name, std::string class_name, std::string operation, bool hold) {
    ObjectSpec object;
    object.name = std::move(name);
    Binding call{class_name, std::move(operation)};
    ComponentSpec component{std::move(class_name)};
    if (hold) {
        component.has_on_long_click = true;
        component.on_long_click.push_back(std::move(call));
    } else {
        object.activate.push_back(std::move(call));
    }
    object.components.push_back(std::move(component));
    return object;
}

ObjectSpec handler(std::string name, std::string class_name) {
    ObjectSpec object;
    object.name = std::move(name);
    object.components.push_back(ComponentSpec{std::move(class_name)});
    return object;
}

// The link controls, in the order in which their screens show them.
struct LinkControl {
    std::string_view screen;
    std::string_view name;
};
constexpr LinkControl link_controls[] = {
#define LINK(name, form, screen, fallback, what) {#screen, #name},
#include "links/links.def"
};

constexpr std::string_view parent_of(std::string_view screen) noexcept {
    if (screen == default_start) return {};
    for (std::string_view prefix = navigation::prefix_of(screen); !prefix.empty();
         prefix = navigation::prefix_of(prefix)) {
        // Tested by contains() first: the sanitizers' builds cannot test a pointer at compile time.
        if (navigation::contains(prefix)) return navigation::lookup(prefix)->name;
    }
    if (screen.starts_with("ltr_") && screen != first_ltr) return first_ltr;
    return default_start;
}

// Each screen's child screens, by id, in catalogue order (which is ascending): the children of
// screen i are children[first[i]] up to children[first[i + 1]]. Made by the compiler, so that
// no text is compared, and nothing is made, at start.
struct ChildTable {
    std::array<std::uint16_t, navigation::screen_count + 1> first{};
    std::array<std::uint16_t, navigation::screen_count> children{};
};

constexpr ChildTable child_table = [] {
    ChildTable table;
    std::array<std::uint16_t, navigation::screen_count> parents{};
    std::array<std::uint16_t, navigation::screen_count + 1> next{};
    const auto index = [](const navigation::ScreenEntry& e) { return static_cast<std::uint16_t>(e.id); };
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        const std::string_view parent = parent_of(entry.name);
        parents[index(entry)] = parent.empty() ? navigation::screen_count : index(*navigation::lookup(parent));
        if (!parent.empty()) ++table.first[parents[index(entry)] + 1U];
    }
    for (std::size_t i = 0; i < navigation::screen_count; ++i) table.first[i + 1] += table.first[i];
    next = table.first;
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        const std::uint16_t parent = parents[index(entry)];
        if (parent != navigation::screen_count) table.children[next[parent]++] = index(entry);
    }
    return table;
}();
static_assert(child_table.first[navigation::screen_count] == navigation::screen_count - 1,
              "every screen but the start screen has a parent");

std::span<const std::uint16_t> child_screens(const navigation::ScreenEntry& entry) noexcept {
    const auto i = static_cast<std::size_t>(entry.id);
    return std::span(child_table.children).subspan(child_table.first[i], child_table.first[i + 1] - child_table.first[i]);
}

// One screen, not yet bound.
ScreenSpec make_screen(const navigation::ScreenEntry& entry) {
    const std::span<const std::uint16_t> own_children = child_screens(entry);
    ScreenSpec screen;
    std::vector<ObjectSpec>& objects = screen.objects;
    objects.reserve(own_children.size() + 3);
    if (const std::string_view parent = default_parent(entry.name); parent.empty()) {
        objects.push_back(handler("exit", "Exit"));
    } else {
        const navigation::ScreenEntry* target = navigation::lookup(parent);
        host::detail::expect(target != nullptr && target->back_target,
                             "every parent of the built-in content has a back handler");
        objects.push_back(handler("back", std::string(target->back_handler)));
    }
    // The catalogue is ascending, so the children are too.
    for (const std::uint16_t id : own_children) {
        const navigation::ScreenEntry& child = navigation::all_screens()[id];
        objects.push_back(control(std::string(child.name), std::string(child.loader_class),
                                  std::string(child.operation), child.family == navigation::LoaderFamily::hold));
    }
    for (const LinkControl& link : link_controls) {
        if (link.screen != entry.name) continue;
        objects.push_back(control(std::string(link.name), "Loader_" + std::string(link.name),
                                  "Load_" + std::string(link.name), false));
    }
    return screen;
}

Content make_default_content() {
    Content content;
    content.start = default_start;
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        // The catalogue is ascending, so each screen goes in at the end of the map.
        content.screens.emplace_hint(content.screens.end(), std::string(entry.name), make_screen(entry));
    }
    const std::vector<Diagnostic> errors = bind(content);
    host::detail::expect(errors.empty(), "the built-in content binds without errors");
    return content;
}

} // namespace

std::string_view default_parent(std::string_view screen) noexcept { return parent_of(screen); }

bool is_default_screen(std::string_view name) noexcept { return navigation::lookup(name) != nullptr; }

const ScreenSpec* default_screen(std::string_view name) {
    const navigation::ScreenEntry* entry = navigation::lookup(name);
    if (entry == nullptr) return nullptr;
    // Never destroyed, as default_content() is not; a screen's objects never move once made. By
    // id, in a map of the screens made so far: a run that opens a few screens touches no table
    // of all 1011.
    static auto& made = *new std::unordered_map<std::uint16_t, ScreenSpec>();
    const auto id = static_cast<std::uint16_t>(entry->id);
    if (const auto found = made.find(id); found != made.end()) return &found->second;
    Content one;
    one.start = entry->name;
    one.screens.emplace(std::string(entry->name), make_screen(*entry));
    const std::vector<Diagnostic> errors = bind(one);
    host::detail::expect(errors.empty(), "the built-in content binds without errors");
    return &made.emplace(id, std::move(one.screens.begin()->second)).first->second;
}

const Content& default_content() {
    // Never destroyed: a process that ends need not spend its last millisecond freeing two
    // thousand objects one by one. It stays reachable, so no leak checker counts it.
    static const Content& content = *new Content(make_default_content());
    return content;
}

std::string nearest_screen(const Content& content, std::string_view open) {
    for (std::string_view screen = open; !screen.empty(); screen = default_parent(screen)) {
        if (content.screens.find(screen) != content.screens.end()) return std::string(screen);
        if (screen == content.start) break;
    }
    return content.start;
}

} // namespace content
