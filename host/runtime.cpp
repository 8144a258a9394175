// The runtime: slot tables, the screen host, the frame loop and the record.
#include "host/runtime.hpp"

#include "host/class_registry.hpp"
#include "host/screen_plan.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace host {
namespace {

thread_local Runtime* current_runtime = nullptr;

std::uint32_t next_epoch() noexcept {
    // Epochs are never reused in a process, so a handle from a runtime that is gone can
    // never match a slot of a later one.
    static std::atomic<std::uint32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

constexpr std::size_t record_reserve = 4096;

} // namespace

// One call into the host. When the outermost one ends, destroyed objects are freed: a
// component that destroys its own object can still return safely from its own call.
class Runtime::HostCall {
public:
    explicit HostCall(Runtime& host) noexcept : host_(host) { ++host_.depth_; }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall() {
        if (--host_.depth_ == 0) host_.free_graveyard();
    }

private:
    Runtime& host_;
};

Runtime::Runtime(ScreenSource* screens)
    : epoch_(next_epoch()), previous_(current_runtime), screens_(screens) {
    current_runtime = this;
    record_.reserve(record_reserve);
    inputs_.reserve(64);
    released_keys_.reserve(8);
    pending_screen_.reserve(64);
    building_screen_.reserve(64);
    current_screen_.reserve(64);
}

Runtime::~Runtime() {
    // Components are destroyed with their objects; no component code runs from here on.
    for (auto& slot : components_) slot.component = nullptr;
    for (auto& slot : objects_) {
        if (slot.object) {
            const ComponentList& list = slot.object->components_;
            for (std::size_t i = 0; i < list.size(); ++i) list[i].alive_ = false;
        }
    }
    objects_.clear();
    graveyard_.clear();
    // Lifetimes may overlap without nesting (two fixtures, say): take this runtime out of the
    // thread's chain wherever it stands, so that no runtime is left pointing at it.
    if (current_runtime == this) {
        current_runtime = previous_;
        return;
    }
    for (Runtime* later = current_runtime; later != nullptr; later = later->previous_) {
        if (later->previous_ == this) {
            later->previous_ = previous_;
            break;
        }
    }
}

Runtime* Runtime::current() noexcept { return current_runtime; }

// [SECTION] Objects

Object* Runtime::object_slot(ObjectId id) const noexcept {
    const Handle& h = id.handle;
    if (h.epoch != epoch_ || h.index >= objects_.size()) return nullptr;
    const ObjectSlot& slot = objects_[h.index];
    return slot.generation == h.generation ? slot.object.get() : nullptr;
}

void Runtime::refuse_while_making() const noexcept {
    detail::expect(!making_, "the runtime was reached while it made the objects of a screen (by a component's "
                             "constructor or a list accessor); do that in on_create instead");
}

ObjectId Runtime::create_object(std::string_view name, ObjectId parent) {
    refuse_while_making();
    detail::expect(walking_ == 0, "an object was created while the object tree was being walked; "
                                  "collect what to create and create it after the walk");
    detail::expect(name.size() <= UINT32_MAX, "create_object: the name is longer than 4 GiB");
    Object* parent_object = nullptr;
    if (!parent.is_null()) {
        parent_object = object_slot(parent);
        detail::expect(parent_object != nullptr, "create_object: the parent is not a live object");
    }
    Object& object = new_object(parent_object);
    // Into the room the name has: the reused object's own, almost always enough.
    object.own_name_.assign(name);
    object.set_name(object.own_name_);
    object.source_ = nullptr;
    return object.id_;
}

void Runtime::room_to_free(std::vector<std::uint32_t>& free, std::size_t slots) {
    if (free.capacity() < slots) free.reserve(std::max<std::size_t>(slots, 2 * free.capacity()));
}

Object& Runtime::new_object(Object* parent) {
    std::uint32_t index = 0;
    if (!free_objects_.empty()) {
        index = free_objects_.back();
        free_objects_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(objects_.size());
        room_to_free(free_objects_, objects_.size() + 1);
        objects_.emplace_back();
    }
    ObjectSlot& slot = objects_[index];
    // The emptied object of a screen that was replaced, almost always.
    Object& object = slot.object != nullptr ? *slot.object : object_for(slot);
    place(object, ObjectId{Handle{epoch_, index, slot.generation}}, parent, screen_roots_);
    ++live_objects_;
    return object;
}

void Runtime::place(Object& object, ObjectId id, Object* parent, ObjectList& roots) noexcept {
    object.id_ = id;
    object.parent_ = parent != nullptr ? parent->id_ : ObjectId{};
    append(parent != nullptr ? parent->children_ : roots, object);
}

void Runtime::append(ObjectList& list, Object& object) noexcept {
    object.previous_ = list.last_;
    object.next_ = nullptr;
    (list.last_ != nullptr ? list.last_->next_ : list.first_) = &object;
    list.last_ = &object;
}

void Runtime::unlink(Object& object) noexcept {
    Object* parent = object_slot(object.parent_);
    ObjectList& list = parent != nullptr ? parent->children_ : object.kept_ ? kept_roots_ : screen_roots_;
    (object.previous_ != nullptr ? object.previous_->next_ : list.first_) = object.next_;
    (object.next_ != nullptr ? object.next_->previous_ : list.last_) = object.previous_;
    object.previous_ = nullptr;
    object.next_ = nullptr;
    object.parent_ = ObjectId{};
}

void Runtime::bury_tree(Object& object) {
    // The children keep their links until they are freed: read the next one first all the same.
    for (Object* child = object.children_.first_; child != nullptr;) {
        Object* next = child->next_;
        bury_tree(*child);
        child = next;
    }
    graveyard_.push_back(std::move(forget(object).object));
}

Runtime::ObjectSlot& Runtime::forget(Object& object) noexcept {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = object.components_[i];
        ComponentSlot& slot = components_[component.id_.handle.index];
        slot.component = nullptr;
        ++slot.generation;
        slot.step = no_step;
        free_components_.push_back(component.id_.handle.index);
        component.alive_ = false;
        --live_components_;
    }
    if (stepping_) destroyed_in_steps_ = true;
    ObjectSlot& slot = objects_[object.id_.handle.index];
    ++slot.generation;
    free_objects_.push_back(object.id_.handle.index);
    --live_objects_;
    return slot;
}

void Runtime::free_screen_tree(Object& object) noexcept {
    forget(object);
    object.components_.clear();
    for (Object* child = object.children_.last_; child != nullptr;) {
        Object* previous = child->previous_;
        free_screen_tree(*child);
        child = previous;
    }
    forget_links(object);
}

void Runtime::forget_links(Object& object) noexcept {
    object.children_ = ObjectList{};
    object.previous_ = nullptr;
    object.next_ = nullptr;
    object.on_activate_.clear();
    object.parent_ = ObjectId{};
    object.kept_ = false;
}

void Runtime::destroy_object(ObjectId id) {
    refuse_while_making();
    detail::expect(walking_ == 0, "an object was destroyed while the object tree was being walked; "
                                  "collect what to destroy and destroy it after the walk");
    Object* object = object_slot(id);
    if (object == nullptr) return;
    const HostCall call(*this);
    unlink(*object);
    bury_tree(*object);
    steppers_dirty_ = true;
}

void Runtime::detach_from_parent(ObjectId id) {
    refuse_while_making();
    Object* object = object_slot(id);
    if (object == nullptr || object->parent_.is_null()) return;
    unlink(*object);
    append(screen_roots_, *object);
    steppers_dirty_ = true;
}

void Runtime::keep_across_screens(ObjectId id) {
    refuse_while_making();
    Object* object = object_slot(id);
    if (object == nullptr || object->kept_) return;
    detail::expect(object->parent_.is_null(),
                   "keep_across_screens: only a top-level object can be kept; detach it first");
    unlink(*object);
    object->kept_ = true;
    own_names(*object);
    append(kept_roots_, *object);
    steppers_dirty_ = true;
}

void Runtime::own_names(Object& object) {
    if (object.name_data_ != object.own_name_.data()) {
        object.own_name_.assign(object.name());
        object.set_name(object.own_name_);
    }
    for (Object* child = object.children_.first_; child != nullptr; child = child->next_) own_names(*child);
}

std::vector<ObjectId> Runtime::top_level_objects() const {
    std::vector<ObjectId> all(kept_roots_.begin(), kept_roots_.end());
    all.insert(all.end(), screen_roots_.begin(), screen_roots_.end());
    return all;
}

void Runtime::walk(const Object& object, const std::function<void(const Object&)>& visit) {
    visit(object);
    for (const Object* child = object.children_.first_; child != nullptr; child = child->next_) walk(*child, visit);
}

void Runtime::for_each_object(const std::function<void(const Object&)>& visit) const {
    auto* self = const_cast<Runtime*>(this);
    ++self->walking_;
    for (const Object* root = kept_roots_.first_; root != nullptr; root = root->next_) walk(*root, visit);
    for (const Object* root = screen_roots_.first_; root != nullptr; root = root->next_) walk(*root, visit);
    --self->walking_;
}

void Runtime::for_each_component(const std::function<void(Component&)>& visit) const {
    for_each_object([&](const Object& object) {
        for (std::size_t i = 0; i < object.components_.size(); ++i) visit(object.components_[i]);
    });
}

// [SECTION] Components

ComponentId Runtime::add_component(ObjectId id, std::unique_ptr<Component> owned, Creation creation) {
    refuse_while_making();
    detail::expect(owned != nullptr, "add_component: no component given");
    Object* object = object_slot(id);
    detail::expect(object != nullptr, "add_component: the object is not live");
    const HostCall call(*this);
    Component& component = attach(*object, owned.release());
    if (component.stepping() == Stepping::EveryFrame) steppers_dirty_ = true;
    const ComponentId added = component.id_;
    if (building_ && creation == Creation::WithScreen) {
        pending_creates_.push_back(added);
    } else {
        component.on_create();
    }
    return added;
}

Component& Runtime::attach(Object& object, Component* owned) {
    object.components_.push_back(std::unique_ptr<Component>(owned));
    std::uint32_t index = 0;
    if (!free_components_.empty()) {
        index = free_components_.back();
        free_components_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(components_.size());
        room_to_free(free_components_, components_.size() + 1);
        components_.emplace_back();
    }
    Component& component = *owned;
    settle(component, object, components_[index], index);
    ++live_components_;
    return component;
}

void Runtime::settle(Component& component, const Object& object, ComponentSlot& slot, std::uint32_t index) noexcept {
    slot.component = &component;
    slot.step = no_step;
    component.host_ = this;
    component.object_ = object.id_;
    component.id_ = ComponentId{Handle{epoch_, index, slot.generation}};
    component.alive_ = true;
}

ComponentId Runtime::add_component(ObjectId id, const ClassInfo& cls, Creation creation) {
    std::unique_ptr<Component> component = cls.create(cls);
    component->class_ = &cls;
    return add_component(id, std::move(component), creation);
}

template <class Slot>
void Runtime::free_slots_for(std::vector<Slot>& slots, std::vector<std::uint32_t>& free, std::size_t wanted) {
    if (free.size() >= wanted) return;
    const std::size_t added = wanted - free.size();
    const std::size_t first = slots.size();
    room_to_free(free, first + added);
    slots.resize(first + added);
    // Below the free ones, the highest first: the slots are taken as they would be one at a
    // time, the free ones first and then the new ones in ascending order. The room is there.
    free.insert(free.begin(), added, 0);
    for (std::size_t i = 0; i < added; ++i) free[i] = static_cast<std::uint32_t>(first + added - 1 - i);
}

Object& Runtime::object_for(ObjectSlot& slot) {
    if (!spare_objects_.empty()) {
        slot.object = std::move(spare_objects_.back());
        spare_objects_.pop_back();
    } else {
        slot.object = std::make_unique<Object>();
    }
    return *slot.object;
}

// One loop for a whole screen: the making of objects and components is inlined into it. The
// plan was checked as it was filled (ScreenPlan), so the loop checks nothing.
[[gnu::flatten]] void Runtime::create_objects(const ScreenPlan& plan, std::span<Component*> components) {
    detail::expect(building_, "create_objects: only the screen source makes objects from a plan, while it builds a screen");
    detail::expect(walking_ == 0, "an object was created while the object tree was being walked; "
                                  "collect what to create and create it after the walk");
    const std::span<const ObjectPlan> rows = plan.objects();
    const std::span<const ComponentPlan> classes = plan.components();
    const std::span<const ListenerPlan> listeners = plan.listeners();
    detail::expect(components.size() == classes.size(), "create_objects: give room for as many components as the plan has");
    const HostCall call(*this);
    // Every slot the screen takes is on a free list before the loop, and every handle it
    // adds to pending_creates_ has its place: the loop grows nothing of the runtime's.
    free_slots_for(objects_, free_objects_, rows.size());
    free_slots_for(components_, free_components_, classes.size());
    const std::size_t pending_before = pending_creates_.size();
    pending_creates_.resize(pending_before + classes.size());

    // What the loop changes of the runtime is kept in locals and written back when it ends, by
    // an exception too: the factories and list accessors that it calls through pointers could,
    // for all the compiler knows, change any member, which would have it load and store every
    // member again around each call. None of them reaches the runtime (making_ refuses it).
    struct Made {
        Runtime& host;
        std::uint32_t* free_object;
        std::uint32_t* free_component;
        ComponentId* pending;
        ObjectList roots;
        std::size_t objects = 0;
        std::size_t components = 0;
        ~Made() {
            host.free_objects_.resize(static_cast<std::size_t>(free_object - host.free_objects_.data()));
            host.free_components_.resize(static_cast<std::size_t>(free_component - host.free_components_.data()));
            host.pending_creates_.resize(static_cast<std::size_t>(pending - host.pending_creates_.data()));
            host.screen_roots_ = roots;
            host.live_objects_ += objects;
            host.live_components_ += components;
            host.making_ = false;
        }
    } made{*this,
           free_objects_.data() + free_objects_.size(),
           free_components_.data() + free_components_.size(),
           pending_creates_.data() + pending_before,
           screen_roots_};
    making_ = true;
    // The build lists the new components in the step list in the order of their making, which
    // is the order of the walk when the plan is; a plan in another order has the list made again.
    if (!plan.in_walk_order()) steppers_dirty_ = true;
    if (made_objects_.size() < rows.size()) made_objects_.resize(rows.size());
    Object** const objects = made_objects_.data();
    ObjectSlot* const object_slots = objects_.data();
    ComponentSlot* const component_slots = components_.data();
    const char* const names = plan.names_.data();
    const std::uint32_t epoch = epoch_;
    std::size_t next = 0;
    std::size_t next_listener = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ObjectPlan& row = rows[i];
        Object* const parent = row.parent != ObjectPlan::top_level ? objects[row.parent] : nullptr;
        const std::uint32_t index = *--made.free_object;
        ObjectSlot& slot = object_slots[index];
        // The next object's first two lines, which it writes: they were last touched by the
        // screen that went, and are by now out of the nearest cache.
        if (i + 1 < rows.size()) {
            if (const Object* const coming = object_slots[made.free_object[-1]].object.get(); coming != nullptr) {
                __builtin_prefetch(coming, 1);
                __builtin_prefetch(reinterpret_cast<const char*>(coming) + 64, 1);
            }
        }
        // The emptied object of a screen that was replaced, almost always.
        Object& object = slot.object != nullptr ? *slot.object : object_for(slot);
        place(object, ObjectId{Handle{epoch, index, slot.generation}}, parent, made.roots);
        ++made.objects;
        object.set_name({names + row.name_at, row.name_size});
        object.source_ = row.source;
        objects[i] = &object;
        // Every component of a screen being built waits for its creation-time operation, and
        // the step list is made again after the build: no component is asked anything here.
        for (const std::size_t end = next + row.components; next < end; ++next) {
            const ComponentPlan& planned = classes[next];
            Component* const owned = planned.create(*planned.cls).release();
            object.components_.push_back(std::unique_ptr<Component>(owned));
            const std::uint32_t at = *--made.free_component;
            Component& component = *owned;
            settle(component, object, component_slots[at], at);
            component.class_ = planned.cls;
            ++made.components;
            *made.pending++ = component.id_;
            components[next] = &component;
        }
        // While the object's components are at hand.
        for (const std::size_t end = next_listener + row.listeners; next_listener < end; ++next_listener) {
            const ListenerPlan& bound = listeners[next_listener];
            const Listener listener{components[bound.target]->id_, bound.call};
            (bound.list != nullptr ? *bound.list(*components[bound.owner]) : object.on_activate_).add(listener);
        }
    }
}

Component* Runtime::get(ComponentId id) const noexcept {
    const Handle& h = id.handle;
    if (h.epoch != epoch_ || h.index >= components_.size()) return nullptr;
    const ComponentSlot& slot = components_[h.index];
    return slot.generation == h.generation ? slot.component : nullptr;
}


// [SECTION] Screens

bool Runtime::start(std::string_view screen) {
    detail::expect(screens_ != nullptr, "start: the runtime has no screen source");
    const HostCall call(*this);
    if (!screens_->has_screen(screen)) {
        record(EventKind::MissingScreen, screen);
        return false;
    }
    build(screen);
    return true;
}

void Runtime::request_screen(std::string_view name) {
    record(EventKind::Open, name);
    if (!has_pending_screen_) {
        pending_screen_.assign(name);
        has_pending_screen_ = true;
    }
}

void Runtime::change_screen(std::string_view name) {
    if (screens_ == nullptr || !screens_->has_screen(name)) {
        record(EventKind::MissingScreen, name);
        return;
    }
    // The old screen's components are gone, destructors and all, before the new screen's
    // creation-time operations run: a single-instance component finds its slot empty.
    destroy_screen_objects();
    free_graveyard();
    build(name);
}

[[gnu::flatten]] void Runtime::destroy_screen_objects() {
    detail::expect(walking_ == 0, "a screen was replaced while the object tree was being walked");
    const HostCall call(*this);
    // The whole list goes at once: none is taken out of it, since nothing of it is left, and no
    // code of the screen runs while it goes (destructors may not reach back into the runtime),
    // so each object is freed as soon as its handles are empty, in the order in which the
    // graveyard would free them (each before its children, these from the last). Each stays
    // in its slot for the next object made there.
    for (Object* root = screen_roots_.first_; root != nullptr;) {
        Object* const next = root->next_;
        // What the walk reads next, last touched when the screen was built: the freeing of a
        // control waits on its object, then its component, then the component's slot.
        if (next != nullptr) {
            if (!next->components_.empty()) __builtin_prefetch(&next->components_[0], 1);
            __builtin_prefetch(next->next_, 1);
        }
        free_screen_tree(*root);
        root = next;
    }
    screen_roots_ = ObjectList{};
    if (steppers_dirty_ || stepping_) {
        steppers_dirty_ = true;
    } else {
        drop_screen_steppers();
    }
}

[[gnu::flatten]] void Runtime::build(std::string_view name) {
    // A copy that nothing changes while the screen is built: `name` may be pending_screen_.
    building_screen_.assign(name);
    pending_creates_.clear();
    building_ = true;
    try {
        screens_->build_screen(building_screen_, *this);
    } catch (...) {
        // The screen is left as far as it was made, and the runtime builds nothing any more: a
        // component added after this has its creation-time operation run at once.
        building_ = false;
        pending_creates_.clear();
        throw;
    }
    building_ = false;
    current_screen_.assign(building_screen_);
    record(EventKind::Screen, current_screen_);
    // Content order; a creation-time operation may destroy objects that come later. Unless
    // something makes the step list dirty (a component added that steps, other than by
    // create_objects in the order of the walk; an object destroyed, detached or kept), the
    // screen's components that step are the made ones, in the order of their making, after the
    // kept objects' ones: each is listed after its creation-time operation, as the walk would
    // list it (a later one that changes its gate says so by Runtime::wake, which finds it listed).
    bool listed = false;
    for (std::size_t i = 0; i < pending_creates_.size(); ++i) {
        Component* component = get(pending_creates_[i]);
        if (component == nullptr) continue;
        component->on_create();
        if (steppers_dirty_ || !component->alive_) continue;
        const StepInfo steps = component->step_info();
        if (!steps.steps()) continue;
        list_stepper(*component, steps);
        listed = true;
    }
    if (listed) runs_dirty_ = true;
    pending_creates_.clear();
}

// [SECTION] Frame loop

void Runtime::press(ObjectId control, PointerData pointer) {
    inputs_.push_back(Input{InputKind::Press, control, pointer, {}});
}
void Runtime::release(ObjectId control, PointerData pointer) {
    inputs_.push_back(Input{InputKind::Release, control, pointer, {}});
}
void Runtime::activate(ObjectId control) {
    inputs_.push_back(Input{InputKind::Activate, control, {}, {}});
}
void Runtime::reset(ObjectId control) { inputs_.push_back(Input{InputKind::Reset, control, {}, {}}); }
void Runtime::release_key(std::string_view key) {
    inputs_.push_back(Input{InputKind::Key, {}, {}, intern(key)});
}

bool Runtime::key_released(std::string_view key) const noexcept {
    for (const std::string_view released : released_keys_) {
        if (released == key) return true;
    }
    return false;
}

void Runtime::deliver(const Input& input) {
    if (input.kind == InputKind::Key) {
        if (!key_released(input.key)) released_keys_.push_back(input.key);
        return;
    }
    Object* object = object_slot(input.target);
    if (object == nullptr) return; // the control went away before its input arrived
    // By index: a notification may add components, never remove them from under us.
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component& component = object->components_[i];
        if (!component.alive_) continue;
        switch (input.kind) {
        case InputKind::Press: component.on_pointer_down(input.pointer); break;
        case InputKind::Release: component.on_pointer_up(input.pointer); break;
        case InputKind::Reset: component.on_reset(); break;
        default: continue;
        }
        wake(component); // a press opens a hold loader's gate, a release or reset closes it
    }
    if (input.kind == InputKind::Activate) object->on_activate_.invoke(*this);
}

void Runtime::rebuild_step_list() {
    steppers_.clear();
    active_.clear();
    on_key_.clear();
    runs_dirty_ = true;
    active_sorted_ = true;
    for (const Object* root = kept_roots_.first_; root != nullptr; root = root->next_) collect_steppers(*root);
    kept_steppers_ = static_cast<std::uint32_t>(steppers_.size());
    for (const Object* root = screen_roots_.first_; root != nullptr; root = root->next_) collect_steppers(*root);
    steppers_dirty_ = false;
}

void Runtime::drop_screen_steppers() {
    // The screen's components come after the kept objects' ones in every list; their slots
    // were cleared when they were destroyed.
    steppers_.resize(kept_steppers_);
    const auto screen = [&](std::uint32_t place) { return place >= kept_steppers_; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Active& entry) { return screen(entry.place); }),
                  active_.end());
    on_key_.erase(std::remove_if(on_key_.begin(), on_key_.end(), screen), on_key_.end());
    runs_dirty_ = true;
}

// The walk of for_each_component, without a call through std::function for every component.
void Runtime::collect_steppers(const Object& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = object.components_[i];
        if (const StepInfo steps = component.step_info(); steps.steps()) list_stepper(component, steps);
    }
    for (const Object* child = object.children_.first_; child != nullptr; child = child->next_) collect_steppers(*child);
}

void Runtime::list_stepper(Component& component, const StepInfo& steps) {
    const bool* const gate = steps.gate;
    const auto place = static_cast<std::uint32_t>(steppers_.size());
    const bool on_key = gate == &key_was_released_;
    const bool active = !on_key && *gate;
    steppers_.push_back({&component, gate, steps.batch, on_key, active});
    components_[component.id_.handle.index].step = place;
    if (on_key) {
        on_key_.push_back(place);
    } else if (active) {
        if (!active_.empty() && active_.back().place > place) active_sorted_ = false;
        active_.push_back(active_entry(place));
    }
}

void Runtime::wake(const Component& component) {
    if (!component.alive_ || component.host_ != this) return;
    const std::uint32_t place = components_[component.id_.handle.index].step;
    if (place == no_step) return; // not listed yet: the step list, when made, reads its gate
    Stepper& stepper = steppers_[place];
    if (stepper.on_key) return;
    if (stepper.active) {
        // A batch step reads no gate of the host's: that it went down is noted here instead.
        if (!*stepper.gate) retire_ = true;
        return;
    }
    if (!*stepper.gate) return;
    stepper.active = true;
    runs_dirty_ = true;
    if (!stepping_) {
        // Outside the steps the list is sorted once, before they begin: a press costs the same
        // however many are held.
        if (!active_.empty() && active_.back().place > place) active_sorted_ = false;
        active_.push_back(active_entry(place));
        return;
    }
    const auto at = std::lower_bound(active_.begin(), active_.end(), place,
                                     [](const Active& entry, std::uint32_t p) { return entry.place < p; });
    // Behind the component that is stepping: its turn in this frame is over, as it was when
    // every gate was read at its turn; the place the frame has reached moves up by one.
    if (place < current_) ++cursor_;
    active_.insert(at, active_entry(place));
}

void Runtime::make_runs() {
    if (!active_sorted_) {
        std::sort(active_.begin(), active_.end(), [](const Active& a, const Active& b) { return a.place < b.place; });
        active_sorted_ = true;
    }
    active_components_.resize(active_.size());
    // A run: components of one batch class whose gates lie side by side, one flag after the other.
    BatchStep next = nullptr;
    std::uintptr_t next_gate = 0;
    std::uint32_t run = 0;
    for (std::size_t i = active_.size(); i-- > 0;) {
        const Stepper& stepper = steppers_[active_[i].place];
        const auto gate = reinterpret_cast<std::uintptr_t>(stepper.gate);
        active_components_[i] = stepper.component;
        run = stepper.batch != nullptr && stepper.batch == next && gate + 1 == next_gate ? run + 1 : 1;
        active_[i].run = run;
        next = stepper.batch;
        next_gate = gate;
    }
    runs_dirty_ = false;
}

bool Runtime::visit(std::uint32_t place, std::size_t& cursor) {
    const Stepper& stepper = steppers_[place];
    if (!*stepper.gate) return false;
    if (stepper.component->alive_) step_at(place, cursor);
    return true;
}

void Runtime::step_at(std::uint32_t place, std::size_t& cursor) {
    // wake() may move the place the frame has reached: it reads and moves cursor_.
    current_ = place;
    cursor_ = cursor;
    steppers_[place].component->step();
    cursor = cursor_;
}

void Runtime::step_components() {
    if (runs_dirty_ || !active_sorted_) make_runs();
    stepping_ = true;
    destroyed_in_steps_ = false;
    // An idle component costs nothing: it is in neither list. A component destroyed during the
    // frame is still in memory until the frame's operation ends, gate and all.
    if (!key_was_released_ || on_key_.empty()) {
        step_active();
    } else {
        // The two lists merged, in step order; `i` is the next place in active_.
        std::size_t key = 0;
        std::size_t i = 0;
        while (true) {
            const bool from_active = i < active_.size() && (key == on_key_.size() || active_[i].place < on_key_[key]);
            std::uint32_t place = 0;
            if (from_active) {
                place = active_[i++].place;
            } else if (key < on_key_.size()) {
                place = on_key_[key++];
            } else {
                break;
            }
            if (!visit(place, i) && from_active) retire_ = true;
        }
    }
    stepping_ = false;
}

// The active components alone, in step order: this loop is what a frame of many holds costs.
// A run of one batch class is stepped by its class's own loop, up to the one whose step calls
// out, which steps alone as every other component does.
void Runtime::step_active() {
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (!destroyed_in_steps_) {
            const Active& head = active_[i];
            if (head.run > 1) {
                const std::size_t stepped = steppers_[head.place].batch(active_components_.data() + i, head.run);
                i += stepped;
                if (stepped == head.run) {
                    --i;
                    continue;
                }
            }
        }
        const Active& entry = active_[i];
        if (!*entry.gate) {
            retire_ = true;
            continue;
        }
        const Stepper& stepper = steppers_[entry.place];
        if (!stepper.component->alive_) continue;
        step_at(entry.place, i);
        // A step that woke others changed active_; one that ended its own work is left out after.
        if (runs_dirty_) make_runs();
        if (!*stepper.gate) retire_ = true;
    }
}

void Runtime::retire_idle() noexcept {
    if (!retire_) return;
    retire_ = false;
    const auto idle = [&](const Active& entry) {
        Stepper& stepper = steppers_[entry.place];
        if (*stepper.gate) return false;
        stepper.active = false;
        return true;
    };
    active_.erase(std::remove_if(active_.begin(), active_.end(), idle), active_.end());
    runs_dirty_ = true;
}

void Runtime::run_frame(float frame_time) {
    const HostCall call(*this);
    ++frame_;
    if (!std::isfinite(frame_time) || frame_time < 0.0F) {
        record(EventKind::BadFrameTime, {}, LogLevel::Warning, static_cast<double>(frame_time));
        frame_time = 0.0F;
    }
    frame_time_ = frame_time;

    released_keys_.clear();
    // Only the input given before this frame: what a notification gives now waits for the
    // next one. By index and by copy, since that may grow the vector; erasing keeps its
    // capacity, so a frame's input allocates nothing once the vector has grown.
    const std::size_t given = inputs_.size();
    for (std::size_t i = 0; i < given; ++i) {
        const Input input = inputs_[i];
        deliver(input);
    }
    inputs_.erase(inputs_.begin(), inputs_.begin() + static_cast<std::ptrdiff_t>(given));

    if (steppers_dirty_) rebuild_step_list();
    key_was_released_ = !released_keys_.empty();
    step_components();
    released_keys_.clear();
    key_was_released_ = false;
    retire_idle();
    if (has_pending_screen_) {
        has_pending_screen_ = false;
        // A quit in the same frame wins: the app is leaving, so no screen is built for it.
        if (!quit_) change_screen(pending_screen_);
    }
}

void Runtime::free_graveyard() noexcept {
    // Destructors may not reach back into the runtime; move out first all the same.
    while (!graveyard_.empty()) {
        std::unique_ptr<Object> dead = std::move(graveyard_.back());
        graveyard_.pop_back();
        dead->components_.clear();
        forget_links(*dead);
        try {
            spare_objects_.push_back(std::move(dead));
        } catch (...) {
            // No room to keep it: it is freed instead, which is all that was asked.
        }
    }
}

// [SECTION] Services

void Runtime::request_quit() {
    quit_ = true;
    record(EventKind::Quit, {});
}

void Runtime::open_link(std::string_view link) { record(EventKind::Link, link); }

void Runtime::log(LogLevel level, std::string_view text) { record(EventKind::Log, text, level); }

std::string_view Runtime::intern(std::string_view text) {
    if (text.empty()) return {};
    auto it = texts_.find(text);
    if (it == texts_.end()) it = texts_.emplace(text).first;
    return *it;
}

void Runtime::record(EventKind kind, std::string_view text, LogLevel level, double value) {
    // Only a kept event needs its text to outlive the call. Interning the texts of events
    // that are not kept would grow the runtime by every text it was ever handed.
    const Event event{frame_, kind, level, keep_record_ ? intern(text) : text, value};
    if (keep_record_) record_.push_back(event);
    if (sink_ != nullptr) sink_->on_event(event);
}

} // namespace host
