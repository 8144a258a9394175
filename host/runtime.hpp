// The runtime: objects and components, the screen host, the frame loop, input and app services.
//
// [SECTION] Objects        named nodes with parents, children and components
// [SECTION] Components     adding, handles, liveness, search by class
// [SECTION] Screens        the screen host and its two orderings
// [SECTION] Frame loop     input, steps, the screen change, deferred deletions
// [SECTION] Services       quit, outside links, log, the record
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/component.hpp"
#include "host/contract.hpp"
#include "host/handle.hpp"
#include "host/listener.hpp"
#include "host/record.hpp"

namespace host {

class Runtime;

/// Makes the screens: the content layer implements it, the runtime calls it.
class ScreenSource {
public:
    ScreenSource() = default;
    ScreenSource(const ScreenSource&) = delete;
    ScreenSource& operator=(const ScreenSource&) = delete;
    virtual ~ScreenSource() = default;
    [[nodiscard]] virtual bool has_screen(std::string_view name) const = 0;
    /// Create the screen's objects and components, adding each component with
    /// Creation::WithScreen: their creation-time operations run after this returns, in the
    /// order in which they were added.
    virtual void build_screen(std::string_view name, Runtime& host) = 0;
};

class Object;
class ScreenPlan;

/// Sibling objects in order: the children of an object, or the top-level objects of one kind.
/// The list is threaded through the objects themselves, so that taking one out costs the
/// same however many siblings it has (a screen of many single-instance loaders destroys
/// most of its objects right after building them).
class ObjectList {
public:
    class iterator {
    public:
        using value_type = ObjectId;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(const Object* at) noexcept : at_(at) {}
        [[nodiscard]] ObjectId operator*() const noexcept;
        iterator& operator++() noexcept;
        iterator operator++(int) noexcept {
            const iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(iterator, iterator) noexcept = default;

    private:
        const Object* at_ = nullptr;
    };

    [[nodiscard]] iterator begin() const noexcept { return iterator{first_}; }
    [[nodiscard]] iterator end() const noexcept { return iterator{}; }
    /// Counted by walking the list: the objects keep no count, so that an object's links fit
    /// in the cache line that destroying a screen reads.
    [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(std::distance(begin(), end())); }
    [[nodiscard]] bool empty() const noexcept { return first_ == nullptr; }
    /// The first and the last of the list; the list must not be empty.
    [[nodiscard]] ObjectId front() const noexcept;
    [[nodiscard]] ObjectId back() const noexcept;

private:
    friend class Runtime;
    Object* first_ = nullptr;
    Object* last_ = nullptr;
};

/// The components of an object, owned, in the order of their adding. Nearly every object
/// carries one: it is kept in the list itself, so that the objects of a screen need no room
/// apart for it, to be found and filled at every build.
class ComponentList {
public:
    [[nodiscard]] std::size_t size() const noexcept { return first_ == nullptr ? 0 : 1 + (rest_ ? rest_->size() : 0); }
    [[nodiscard]] bool empty() const noexcept { return first_ == nullptr; }
    [[nodiscard]] Component& operator[](std::size_t i) const noexcept { return i == 0 ? *first_ : *(*rest_)[i - 1]; }
    /// Takes the component; it is freed when no room can be had for it.
    void push_back(std::unique_ptr<Component> component) {
        if (first_ == nullptr) {
            first_ = std::move(component);
        } else {
            if (!rest_) rest_ = std::make_unique<std::vector<std::unique_ptr<Component>>>();
            rest_->push_back(std::move(component));
        }
    }
    /// Destroys the components in the order of their adding; the room stays for the next ones.
    void clear() noexcept {
        first_.reset();
        if (!rest_) return;
        for (std::unique_ptr<Component>& component : *rest_) component.reset();
        rest_->clear();
    }

private:
    std::unique_ptr<Component> first_;
    std::unique_ptr<std::vector<std::unique_ptr<Component>>> rest_; // the second one on, rarely any
};

/// A node of the screen tree. The runtime owns it; read it through Runtime::object.
class alignas(64) Object {
public:
    [[nodiscard]] std::string_view name() const noexcept { return {name_data_, name_size_}; }
    [[nodiscard]] ObjectId id() const noexcept { return id_; }
    [[nodiscard]] ObjectId parent() const noexcept { return parent_; }
    /// The children in creation order.
    [[nodiscard]] const ObjectList& children() const noexcept { return children_; }
    [[nodiscard]] bool kept() const noexcept { return kept_; }
    [[nodiscard]] std::size_t component_count() const noexcept { return components_.size(); }
    [[nodiscard]] Component& component(std::size_t i) const noexcept { return components_[i]; }
    /// What the screen source made the object from (ScreenPlan::add_object); nullptr for an object
    /// made by create_object.
    [[nodiscard]] const void* source() const noexcept { return source_; }
    /// What activating the control (a tap) calls.
    [[nodiscard]] ListenerList& on_activate() noexcept { return on_activate_; }
    [[nodiscard]] const ListenerList& on_activate() const noexcept { return on_activate_; }

private:
    friend class Runtime;
    friend class ObjectList;
    // In the order of use: the first cache line holds what destroying a screen reads (the links,
    // the components, the handle), the second the parent, name and tap listeners, the third what
    // is rarely read. A screen change of many controls is bound by the lines it touches.
    ObjectId id_{};
    bool kept_ = false;
    Object* previous_ = nullptr; // siblings, in the list that holds this object
    Object* next_ = nullptr;
    ObjectList children_;
    ComponentList components_;
    ObjectId parent_{};
    // The plan's name, which the plan keeps, or a copy of the name in own_name_: an object made
    // from a plan copies nothing until it is kept beyond its screen, and so beyond its plan.
    // Its length fills the padding after the parent, so that the source fits this line too and
    // making an object from a plan writes two lines of it, not three.
    std::uint32_t name_size_ = 0;
    const char* name_data_ = nullptr;
    const void* source_ = nullptr;
    ListenerList on_activate_;
    std::string own_name_;

    /// The name must be shorter than 4 GiB (what makes it checks).
    void set_name(std::string_view name) noexcept {
        name_data_ = name.data();
        name_size_ = static_cast<std::uint32_t>(name.size());
    }
};

inline ObjectId ObjectList::iterator::operator*() const noexcept { return at_->id_; }
inline ObjectList::iterator& ObjectList::iterator::operator++() noexcept {
    at_ = at_->next_;
    return *this;
}
inline ObjectId ObjectList::front() const noexcept { return first_->id_; }
inline ObjectId ObjectList::back() const noexcept { return last_->id_; }

/// One runtime: owns every object and component, runs frames, and records requests.
/// While it lives it is the current runtime of its thread (nested runtimes restore the
/// one before them; one that ends out of turn leaves the others as they were), which is
/// how static code such as Singleton<T>::Instance reaches it.
class Runtime {
public:
    explicit Runtime(ScreenSource* screens = nullptr);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    /// The runtime of this thread, or nullptr when none lives.
    [[nodiscard]] static Runtime* current() noexcept;

    // [SECTION] Objects

    /// A new object without components; without a parent it is a top-level object of
    /// the screen that is open (or of the screen being built). The name is copied, into
    /// the room of a reused object where it fits.
    ObjectId create_object(std::string_view name, ObjectId parent = {});
    /// Destroys the object, its components and every object below it. Handles go empty at
    /// once; the memory is freed when the current host operation ends.
    void destroy_object(ObjectId object);
    /// Makes the object top-level.
    void detach_from_parent(ObjectId object);
    /// Keeps a top-level object, its components and everything below it across screen changes.
    void keep_across_screens(ObjectId object);
    [[nodiscard]] bool is_live(ObjectId object) const noexcept { return object_slot(object) != nullptr; }
    [[nodiscard]] Object* object(ObjectId object) const noexcept { return object_slot(object); }
    /// Top-level objects: kept ones first, then the screen's, each in creation order.
    [[nodiscard]] std::vector<ObjectId> top_level_objects() const;
    /// Every live object, kept ones first, depth first in content order.
    void for_each_object(const std::function<void(const Object&)>& visit) const;

    // [SECTION] Components

    /// When an added component's creation-time operation runs.
    enum class Creation : unsigned char {
        /// Before the adding returns, also while a screen is being built.
        Now,
        /// For a component of the screen being built, added by the screen source: after the
        /// whole screen is built, in the order of adding, so that each finds all the others
        /// made. Outside a build, the same as Now.
        WithScreen,
    };

    /// Adds a new T to the object.
    template <class T>
    Ref<T> add_component(ObjectId object, Creation creation = Creation::Now) {
        return Ref<T>{add_component(object, std::make_unique<T>(), creation)};
    }
    ComponentId add_component(ObjectId object, std::unique_ptr<Component> component,
                              Creation creation = Creation::Now);
    /// Adds a new component of the class of that registry entry; the component knows its entry.
    ComponentId add_component(ObjectId object, const ClassInfo& cls, Creation creation = Creation::Now);
    /// For the screen source while it builds a screen: makes the objects of the plan in order,
    /// each with its components and then its listeners in turn, exactly as create_object,
    /// add_component with Creation::WithScreen and ListenerList::add would one at a time (but
    /// for the names, which are not copied: see ScreenPlan::add_object), and gives the components
    /// in `components` (as many as the plan has).
    void create_objects(const ScreenPlan& plan, std::span<Component*> components);

    [[nodiscard]] Component* get(ComponentId id) const noexcept;
    template <class T>
    [[nodiscard]] T* get(Ref<T> ref) const noexcept {
        return static_cast<T*>(get(ref.id));
    }
    /// The liveness test: false for a null handle, a destroyed target, or another runtime's.
    [[nodiscard]] bool is_live(ComponentId id) const noexcept { return get(id) != nullptr; }
    template <class T>
    [[nodiscard]] bool is_live(Ref<T> ref) const noexcept {
        return is_live(ref.id);
    }
    template <class T>
    [[nodiscard]] static Ref<T> ref(const T& component) noexcept {
        return Ref<T>{component.id()};
    }
    /// A live instance of T among all objects, kept ones included (the first in walking order).
    template <class T>
    [[nodiscard]] Ref<T> find_instance() const {
        Ref<T> found{};
        for_each_component([&](Component& c) {
            if (found.is_null() && dynamic_cast<T*>(&c) != nullptr) found = Ref<T>{c.id()};
        });
        return found;
    }

    // [SECTION] Screens

    /// Builds the first screen; false (and a warning in the record) when the source lacks it.
    bool start(std::string_view screen);
    /// The screen that is open; empty before start.
    [[nodiscard]] std::string_view current_screen() const noexcept { return current_screen_; }
    /// A component's request for a screen. It is recorded at once and carried out at the end
    /// of the frame; of several requests in one frame the first is carried out.
    void request_screen(std::string_view name);
    [[nodiscard]] ScreenSource* screens() const noexcept { return screens_; }

    // [SECTION] Frame loop

    /// Input for the next frame, delivered at its start in the order given.
    void press(ObjectId control, PointerData pointer = {});
    void release(ObjectId control, PointerData pointer = {});
    void activate(ObjectId control);
    void reset(ObjectId control);
    void release_key(std::string_view key);

    /// Runs one frame with the given frame time in seconds. A negative, infinite or NaN time
    /// never reaches a component: the frame runs with 0 and the record says why.
    void run_frame(float frame_time);
    /// Frames run so far; 0 before the first.
    [[nodiscard]] std::uint64_t frame() const noexcept { return frame_; }
    /// The time step of the frame that is running, in seconds.
    [[nodiscard]] float frame_time() const noexcept { return frame_time_; }
    /// True only during the frame in which the key of that name was released.
    [[nodiscard]] bool key_released(std::string_view key) const noexcept;
    /// Reads true during a frame in which a key was released: the step gate of components
    /// that act only on a key release.
    [[nodiscard]] const bool* key_release_gate() const noexcept { return &key_was_released_; }
    /// A component whose step gate changed outside a pointer notification, a reset or its own
    /// step (which the host watches itself) says so here. Raised, the component steps from its
    /// next turn on, as if its gate had been read there, this frame if that turn is still to come.
    void wake(const Component& component);
    /// Whether there is input waiting for the next frame.
    [[nodiscard]] bool has_pending_input() const noexcept { return !inputs_.empty(); }

    // [SECTION] Services

    void request_quit();
    [[nodiscard]] bool quit_requested() const noexcept { return quit_; }
    void open_link(std::string_view link);
    void log(LogLevel level, std::string_view text);

    /// Every event so far, in order (see clear_record for long runs).
    [[nodiscard]] const std::vector<Event>& record() const noexcept { return record_; }
    void clear_record() noexcept { record_.clear(); }
    /// Whether events are kept in record() at all; the sink sees them either way. With the
    /// record off, a long run costs no memory for its events.
    void keep_record(bool keep) noexcept { keep_record_ = keep; }
    void set_sink(EventSink* sink) noexcept { sink_ = sink; }

    /// Objects still alive, for a host that wants to report what outlived its screens.
    [[nodiscard]] std::size_t live_object_count() const noexcept { return live_objects_; }
    [[nodiscard]] std::size_t live_component_count() const noexcept { return live_components_; }

private:
    struct ObjectSlot {
        /// The object, or in a free slot nullptr or an emptied object for the next one made there.
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
    };
    static constexpr std::uint32_t no_step = ~std::uint32_t{0};
    struct ComponentSlot {
        Component* component = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t step = no_step; // its place in the step list, while the list is not remade
    };
    enum class InputKind : unsigned char { Press, Release, Activate, Reset, Key };
    struct Input {
        InputKind kind;
        ObjectId target;
        PointerData pointer;
        std::string_view key; ///< interned: a key name of any length costs nothing after its first release
    };
    class HostCall;

    [[nodiscard]] Object* object_slot(ObjectId id) const noexcept;
    /// A new object under `parent` (top-level when nullptr), still without its name.
    Object& new_object(Object* parent);
    /// Room in a free list for as many slots as there will be, taken before a slot is added,
    /// so that freeing never needs memory.
    static void room_to_free(std::vector<std::uint32_t>& free, std::size_t slots);
    /// At least `wanted` slots on the free list, new ones added to the table where it has fewer.
    template <class Slot>
    static void free_slots_for(std::vector<Slot>& slots, std::vector<std::uint32_t>& free, std::size_t wanted);
    /// An object for a free slot that has none: a spare one, or a new one.
    Object& object_for(ObjectSlot& slot);
    /// While create_objects runs, what it calls may not change the runtime: it keeps the
    /// runtime's state in locals.
    void refuse_while_making() const noexcept;
    static void own_names(Object& object);
    Component& attach(Object& object, Component* component);
    /// The component takes that slot, free, as a component of the object.
    void settle(Component& component, const Object& object, ComponentSlot& slot, std::uint32_t index) noexcept;
    void record(EventKind kind, std::string_view text, LogLevel level = LogLevel::Info,
                double value = 0.0);
    std::string_view intern(std::string_view text);
    void deliver(const Input& input);
    void change_screen(std::string_view name);
    void destroy_screen_objects();
    void build(std::string_view name);
    /// Destroys the object and everything below it: handles go empty, the objects go to the
    /// graveyard, to be freed when the host call ends.
    void bury_tree(Object& object);
    /// Empties the handles of the object and its components (not of its children), for the
    /// next ones made in their slots. The free lists have room for every slot (room_to_free).
    ObjectSlot& forget(Object& object) noexcept;
    /// The objects of a screen that goes: their handles emptied, their components destroyed,
    /// each object before its children, these from the last; each object stays in its slot.
    void free_screen_tree(Object& object) noexcept;
    static void forget_links(Object& object) noexcept;
    /// A new object takes its handle and its place: last among the parent's children, or among
    /// `roots` when it has none.
    static void place(Object& object, ObjectId id, Object* parent, ObjectList& roots) noexcept;
    static void append(ObjectList& list, Object& object) noexcept;
    void unlink(Object& object) noexcept;
    void rebuild_step_list();
    void collect_steppers(const Object& object);
    void list_stepper(Component& component, const StepInfo& steps);
    void drop_screen_steppers();
    void step_components();
    void step_active();
    void make_runs();
    /// One visit of the frame to the component at that place of the step list: false when its
    /// gate is down. `cursor`, the place reached in active_, moves if a step wakes one behind it.
    bool visit(std::uint32_t place, std::size_t& cursor);
    void step_at(std::uint32_t place, std::size_t& cursor);
    void retire_idle() noexcept;
    void free_graveyard() noexcept;
    void for_each_component(const std::function<void(Component&)>& visit) const;
    static void walk(const Object& object, const std::function<void(const Object&)>& visit);

    std::uint32_t epoch_;
    Runtime* previous_;
    ScreenSource* screens_;
    EventSink* sink_ = nullptr;

    std::vector<ObjectSlot> objects_;
    std::vector<std::uint32_t> free_objects_;
    std::vector<ComponentSlot> components_;
    std::vector<std::uint32_t> free_components_;
    ObjectList kept_roots_;
    ObjectList screen_roots_;
    std::size_t live_objects_ = 0;
    std::size_t live_components_ = 0;

    // The step list holds every component that steps, in step order; a frame visits only
    // those with work: the active ones (ungated, or gate up), and in a frame in which a key
    // was released the ones gated by that. Both are lists of places in the step list, in
    // ascending order when the steps begin, so that components acting in one frame act in
    // step order.
    struct Stepper {
        Component* component;
        const bool* gate;    // see Component::step_gate; never null
        BatchStep batch;     // see Component::batch_step
        bool on_key;         // gated by key_release_gate(): visited in key frames only
        bool active;         // listed in active_
    };
    std::vector<Stepper> steppers_;
    // An active component's gate, copied beside its place, and the length of the run of
    // active components of one batch class that starts with it (1 when it steps alone).
    struct Active {
        const bool* gate;
        std::uint32_t place;
        std::uint32_t run;
    };
    [[nodiscard]] Active active_entry(std::uint32_t place) const noexcept {
        return Active{steppers_[place].gate, place, 1};
    }
    std::vector<Active> active_;
    // The components of active_, place by place: a batch step reads them and the components'
    // own fields, nothing else. Made again with the runs whenever active_ changed.
    std::vector<Component*> active_components_;
    bool runs_dirty_ = true;
    bool active_sorted_ = true;        // a press outside the steps appends; the steps sort first
    bool destroyed_in_steps_ = false;  // then the rest of the frame's steps test each component's life
    std::vector<std::uint32_t> on_key_;
    bool steppers_dirty_ = true;
    // While the list is not dirty: how many of it are of kept objects, at its front. A screen
    // change then cuts the list there and lists the new screen's components after the build,
    // in the order of their making, rather than walking every object again.
    std::uint32_t kept_steppers_ = 0;
    bool stepping_ = false;
    bool retire_ = false;       // a gate was seen down: drop the idle ones from active_ after the steps
    std::size_t cursor_ = 0;    // while stepping: the place in active_ that the frame has reached
    std::uint32_t current_ = 0; // while stepping: the step-list place of the component stepping
    std::vector<ComponentId> pending_creates_;
    std::vector<Object*> made_objects_; // while create_objects runs: the objects made, by place in the plan
    bool building_ = false;
    bool making_ = false; // create_objects is under way
    int depth_ = 0; // nesting of host calls; deferred deletions run when it returns to 0
    int walking_ = 0;
    std::vector<std::unique_ptr<Object>> graveyard_;
    // Freed objects, emptied, with the room of their lists: the next screen's objects reuse
    // them, so a screen change allocates little more than its components.
    std::vector<std::unique_ptr<Object>> spare_objects_;

    std::string current_screen_;
    std::string building_screen_;
    std::string pending_screen_;
    bool has_pending_screen_ = false;
    bool quit_ = false;

    std::vector<Input> inputs_;
    std::vector<std::string_view> released_keys_;
    bool key_was_released_ = false;
    std::uint64_t frame_ = 0;
    float frame_time_ = 0.0F;

    std::vector<Event> record_;
    bool keep_record_ = true;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_set<std::string, TextHash, std::equal_to<>> texts_;
};

/// The liveness test through this thread's runtime: empty when no runtime lives.
template <class T>
[[nodiscard]] bool is_live(Ref<T> ref) noexcept {
    const Runtime* host = Runtime::current();
    return host != nullptr && host->is_live(ref);
}

} // namespace host
