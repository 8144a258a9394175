// Binding content to the registry: every name is checked once, at load, and resolved.
#include "content/binder.hpp"

#include <memory>
#include <optional>
#include <unordered_set>

#include "content/suggest.hpp"
#include "links/link_loaders.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/classes.hpp"

namespace content {

// Walks a Content from its start screen down through screens, objects, components and bindings,
// reports each broken rule with its place, and writes the class pointers and indexes that it
// resolves into the content itself. Both bind() forms hand the walk to a fresh Binder, which keeps
// a trail of where it stands and the names seen on the current screen. Within an object the
// components are resolved first, because the bindings are then matched against them. Errors pass
// through one report function, and its first false answer winds the walk down.
const host::ClassRegistry& class_registry() {
    // Built at the first call and shared afterwards; the language runs this initialisation once,
    // even when several threads arrive together.
    static const host::ClassRegistry registry{navigation::registry_table(), links::class_table()};
    return registry;
}

bool is_object_name(std::string_view name) noexcept {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        // The ranges are spelled out so that the answer does not depend on the locale. Bytes
        // outside ASCII fall in none of them, whether char is signed or not, so a name with an
        // accented letter is refused.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

/// Why the content cannot start, and what to add so that it can.
std::string start_missing(const Content& content) {
    std::string message = "the start screen " + in_quotes(content.start) + " is not one of the screens";
    // Tells a start that was written from one that was filled in; the end of the message explains
    // the second case to an author who never wrote 'start'.
    const bool given = content.keys.start != absent_key;
    if (!navigation::contains(content.start)) {
        // Added to 'screens', it would be refused in turn: only a screen of the catalogue can start.
        return message + ", nor a screen of the catalogue" + did_you_mean(near_catalogue_screens().near(content.start)) +
               (content.screens.empty() ? "; add a screen to 'screens' and name it in 'start'"
                                        : "; name one of the screens in 'start'");
    }
    // Only a catalogue name gets this far, so adding it as a screen with an empty list is enough.
    // With no screens and no 'start', the message is this advice followed by the note that the
    // content starts there.
    message += "; add \"" + content.start + "\": [] to 'screens'";
    if (!content.screens.empty()) message += ", or name one of its screens in 'start'";
    if (!given) message += content.screens.empty() ? " (without 'start', the content starts there)"
                                                   : " (without 'start', the content starts at " + content.start + ")";
    return message;
}

class Binder {
public:
    Binder(const host::ClassRegistry& registry, const std::function<bool(Diagnostic)>& report)
        : registry_(registry), report_(report) {}

    void run(Content& content) {
        // Checked ahead of the walk, with a place built from scratch because the trail is still
        // empty. If the report declines more after this error, the loop below returns before its
        // first screen.
        if (!content.screens.contains(content.start)) {
            error(Place().key("start", content.keys.start), start_missing(content));
        }
        // This key is not popped, so a Binder is good for one run: a second would nest 'screens'
        // under 'screens'.
        place_.push_lasting_key("screens", content.keys.screens);
        for (auto& [screen, spec] : content.screens) {
            if (stopped_) return;
            const auto position = content.keys.screen.find(screen);
            const Into into_screen(place_, screen, position != content.keys.screen.end() ? position->second : unread_key);
            // An unknown screen name does not end the work on that screen. Its objects are still
            // bound below, so their errors come out in the same pass.
            if (!navigation::contains(screen)) {
                const std::vector<std::string_view> near = near_catalogue_screens().near(screen);
                // With no name near it, the screen was meant as a new one: say why there is none.
                error(place_.place(), in_quotes(screen) + " is no screen name of the catalogue" +
                                  (near.empty() ? "; the build fixes the set of screens (screens list prints "
                                                  "them; see docs/content.md)"
                                                : did_you_mean(near)));
            }
            screen_ = screen;
            // Cleared for each screen and not for each object: the same name may occur on two
            // screens, but not twice in one tree of objects and children.
            names_.clear();
            std::optional<Into> into_objects;
            // A screen written as a plain list has no 'objects' key, so this level is added only
            // for the other form. Being declared after into_screen, it is popped before it, as the
            // trail needs.
            if (!written_as_list(spec)) into_objects.emplace(place_, key_text(Key::Screen_objects), spec.keys.objects);
            for (std::size_t i = 0; i < spec.objects.size() && !stopped_; ++i) {
                const Into into(place_, i);
                bind_object(spec.objects[i]);
            }
        }
    }

private:
    // The place of what is being bound grows and shrinks with the walk: a place of its own is
    // made only where there is something to report.
    class Into {
    public:
        // The keys are the format's and the screens' names, which outlive the walk.
        Into(PlaceTrail& place, std::string_view key, KeyPosition position) : place_(place) {
            place_.push_lasting_key(key, position);
        }
        Into(PlaceTrail& place, std::size_t index) : place_(place) { place_.push_index(index); }
        // Enters a list and one of its items together, for instance "components" and then 2, and
        // so sets levels_ to 2 for the destructor to pop both.
        Into(PlaceTrail& place, std::string_view key, KeyPosition position, std::size_t index) : place_(place), levels_(2) {
            place_.push_lasting_key(key, position);
            place_.push_index(index);
        }
        // A copy would pop the same levels a second time.
        Into(const Into&) = delete;
        Into& operator=(const Into&) = delete;
        ~Into() {
            for (int i = 0; i < levels_; ++i) place_.pop();
        }

    private:
        PlaceTrail& place_;
        int levels_ = 1;
    };

    void error(Place place, std::string message) {
        // After the first refusal report_ is not called again, even by code that goes on for a few
        // steps before it looks at stopped_.
        if (!stopped_ && !report_(Diagnostic{Severity::Error, std::move(place), std::move(message)})) stopped_ = true;
    }
    void error_at(std::string_view key, KeyPosition position, std::string message) {
        error(place_.place().key(key, position), std::move(message));
    }

    void bind_object(ObjectSpec& object) {
        if (!is_object_name(object.name)) {
            error_at("name", object.keys.name,
                     "the object name " + in_quotes(object.name) + " must be 1 to 64 letters, digits, '_', '-' or '.'");
        } else if (!names_.insert(object.name).second) {
            // Reached only by well-formed names: a malformed one is not entered in names_, so two
            // objects sharing it get two format errors and no duplicate error.
            error_at("name", object.keys.name,
                     "a second object named " + in_quotes(object.name) + " on screen " + in_quotes(screen_) +
                         "; object names are unique on their screen, children included");
        }
        // The components are all resolved before any binding is read, since a hold on component 0
        // may call component 2. Bound in the same pass, that call would find a null class and be
        // dropped without a word.
        for (std::size_t i = 0; i < object.components.size() && !stopped_; ++i) {
            const Into into(place_, "components", object.keys.components, i);
            bind_component(object.components[i]);
        }
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            ComponentSpec& component = object.components[i];
            // A component of unknown class has its error already, so its hold bindings are left
            // alone.
            if (component.on_long_click.empty() || component.resolved == nullptr) continue;
            auto& list = component.on_long_click;
            const Into into_component(place_, "components", object.keys.components, i);
            for (std::size_t k = 0; k < list.size() && !stopped_; ++k) {
                const Into into(place_, "onLongClick", component.keys.on_long_click, k);
                bind_call(list[k], object);
            }
        }
        for (std::size_t k = 0; k < object.activate.size() && !stopped_; ++k) {
            const Into into(place_, "activate", object.keys.activate, k);
            bind_call(object.activate[k], object);
        }
        // The size is read through the const access, which leaves an unset box unset. edit() is
        // reached only when there is a child, so childless objects do not get an allocation here.
        for (std::size_t i = 0; i < object.children->size() && !stopped_; ++i) {
            const Into into(place_, "children", object.keys.children, i);
            bind_object(object.children.edit()[i]);
        }
    }

    void bind_component(ComponentSpec& component) {
        // Null when the class is unknown; the later steps take that as the sign that the error was
        // reported.
        component.resolved = registry_.find(component.class_name);
        if (component.resolved == nullptr) {
            error_at("class", component.keys.class_name,
                     "no component class is named " + in_quotes(component.class_name) +
                         did_you_mean(near_class_names().near(component.class_name)));
            return;
        }
        // Asks whether the setting was written, not whether it lists anything, so an empty
        // 'onLongClick' is also refused on a class without one.
        if (component.has_on_long_click && component.resolved->long_click == nullptr) {
            error_at("onLongClick", component.keys.on_long_click,
                     "class " + in_quotes(component.class_name) + " has no onLongClick setting; only hold loaders have one");
        }
        if (component.has_dont_destroy && component.resolved->dont_destroy == nullptr) {
            error_at("dontDestroy", component.keys.dont_destroy,
                     "class " + in_quotes(component.class_name) +
                         " has no dontDestroy setting; only single-instance classes have one");
        }
    }

    // Matches by class name and settles on the first component that has it. With components A, B,
    // B, a binding to B gets index 1 and never 2, even if the operation is not found there. When
    // nothing matches, the binding's indexes stay as they were.
    void bind_call(Binding& binding, const ObjectSpec& object) {
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const ComponentSpec& component = object.components[i];
            if (component.class_name != binding.class_name) continue;
            if (component.resolved == nullptr) return; // its class error is reported already
            const host::Operation* operation = component.resolved->find_operation(binding.operation);
            if (operation == nullptr) {
                std::string message = "class " + in_quotes(component.class_name) + " has no operation " +
                                      in_quotes(binding.operation);
                if (!component.resolved->operations.empty()) {
                    message += " (it has:";
                    for (const host::Operation& op : component.resolved->operations) message += " " + escaped(op.name);
                    message += ")";
                }
                error(place_.place(), std::move(message));
                return;
            }
            binding.component = static_cast<std::uint32_t>(i);
            // The operation found is an element of the class's own operations, so its distance
            // from their start is its index: the third one gives 2.
            binding.operation_index = static_cast<std::uint32_t>(operation - component.resolved->operations.data());
            return;
        }
        error(place_.place(), "the binding " + in_quotes(binding.written()) +
                          " names no component of this object; the object carries no " + in_quotes(binding.class_name));
    }

    const NearNames& near_class_names() {
        // Built only once a class name fails, so content without such an error does not pay for
        // it. It holds views of the registry's names, which must outlive this Binder.
        if (!near_classes_) {
            std::vector<std::string_view> all;
            for (const host::ClassInfo* cls : registry_.classes()) all.push_back(cls->name);
            near_classes_ = std::make_unique<NearNames>(std::move(all));
        }
        return *near_classes_;
    }

    const host::ClassRegistry& registry_;
    // A reference, not a copy: the function must live as long as the walk. The one made from the
    // lambda in bind() lasts until that call returns.
    const std::function<bool(Diagnostic)>& report_;
    bool stopped_ = false; ///< report_ said that it takes no more
    std::unique_ptr<NearNames> near_classes_; ///< made at the first class that is not there
    std::string screen_;
    PlaceTrail place_;
    // Views of the names in the content, which outlives the binding.
    std::unordered_set<std::string_view> names_;
};

} // namespace

std::vector<Diagnostic> bind(Content& content, const host::ClassRegistry& registry) {
    std::vector<Diagnostic> found;
    bind(content, registry, [&](Diagnostic diagnostic) {
        found.push_back(std::move(diagnostic));
        // Taking every error keeps the walk going to its end.
        return true;
    });
    return found;
}

void bind(Content& content, const host::ClassRegistry& registry, const std::function<bool(Diagnostic)>& report) {
    Binder(registry, report).run(content);
}

} // namespace content
