// Content made in code, the largest built-in screen, sessions and the walk of every screen.
#include "bench/workloads.hpp"

#include <algorithm>
#include <stdexcept>

#include "content/binder.hpp"
#include "content/default_content.hpp"
#include "content/writer.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/loader_bases.hpp"

namespace bench {
namespace {

using content::Binding;
using content::ComponentSpec;
using content::ObjectSpec;

// Builds the content the benchmarks run on and drives it. Small helpers assemble object specs,
// synthetic_objects arranges them by Carrying, and synthetic_content binds the result, while
// large_document writes it out as text instead. A Session then runs bound content, and Walker goes
// through its screens depth first, using ScreenTree to know which controls to open. Errors in made
// content or an unknown start screen throw, whereas a walk that goes wrong reports through
// WalkResult::error.
ComponentSpec component(std::string_view class_name) {
    return ComponentSpec{std::string(class_name)};
}

Binding call(std::string_view class_name, std::string_view operation) {
    return Binding{std::string(class_name), std::string(operation)};
}

ObjectSpec object(std::string name) {
    ObjectSpec spec;
    spec.label = name;
    spec.name = std::move(name);
    return spec;
}

// A control of the kind the built-in content makes for the loader of that screen.
ObjectSpec control(std::string name, const navigation::ScreenEntry& entry) {
    ObjectSpec spec = object(std::move(name));
    ComponentSpec loader = component(entry.loader_class);
    // A hold loader is triggered from the loader component's long click, any other from the
    // object's own activate list, so the binding goes to a different place.
    if (entry.family == navigation::LoaderFamily::hold) {
        loader.has_on_long_click = true;
        loader.on_long_click = {call(entry.loader_class, entry.operation)};
    } else {
        spec.activate.push_back(call(entry.loader_class, entry.operation));
    }
    spec.components.push_back(std::move(loader));
    return spec;
}

// Looked up once and then shared by reference; the dereference relies on the catalogue having this
// name.
const navigation::ScreenEntry& hold_target() {
    static const navigation::ScreenEntry& entry = *navigation::lookup("ltr_01_00_00");
    return entry;
}

const navigation::ScreenEntry& back_target() {
    static const navigation::ScreenEntry& entry = *navigation::lookup(other_screen);
    return entry;
}

ObjectSpec back_object(std::string name) {
    ObjectSpec spec = object(std::move(name));
    spec.components.push_back(component(back_target().back_handler));
    return spec;
}

std::string numbered(std::string_view prefix, std::size_t i) { return std::string(prefix) + std::to_string(i); }

std::vector<ObjectSpec> synthetic_objects(std::size_t count, Carrying carrying) {
    std::vector<ObjectSpec> objects;
    switch (carrying) {
    case Carrying::HoldLoader:
        for (std::size_t i = 0; i < count; ++i) objects.push_back(control(numbered("hold", i), hold_target()));
        break;
    case Carrying::BackHandler:
        for (std::size_t i = 0; i < count; ++i) objects.push_back(back_object(numbered("back", i)));
        break;
    case Carrying::Controls: {
        objects.push_back(back_object("back"));
        std::size_t next = 0;
        // The extra one is the back object, so a count of 10 ends at 11 objects, named back and c1
        // to c10. `next` also advances past skipped entries and wraps around the catalogue, so the
        // loop needs at least one entry that is not single-instance to end.
        while (objects.size() < count + 1) {
            const navigation::ScreenEntry& entry = navigation::all_screens()[next++ % navigation::screen_count];
            // The single-instance loaders would destroy their own later copies.
            if (!entry.single_instance) objects.push_back(control(numbered("c", objects.size()), entry));
        }
        break;
    }
    case Carrying::HoldAndBack: {
        ObjectSpec root = object("root");
        for (std::size_t i = 0; i < count; ++i) {
            ObjectSpec child = control(numbered("c", i), hold_target());
            child.components.push_back(component(back_target().back_handler));
            root.children.edit().push_back(std::move(child));
        }
        objects.push_back(std::move(root));
        break;
    }
    case Carrying::SingleInstance: {
        const navigation::ScreenEntry& entry = *navigation::lookup("ltr_02");
        for (std::size_t i = 0; i < count; ++i) objects.push_back(control(numbered("single", i), entry));
        break;
    }
    case Carrying::HoldThenBack: {
        ObjectSpec root = object("root");
        for (std::size_t i = 0; i < count; ++i) root.children.edit().push_back(control(numbered("hold", i), hold_target()));
        for (std::size_t i = 0; i < count; ++i) root.children.edit().push_back(back_object(numbered("back", i)));
        objects.push_back(std::move(root));
        break;
    }
    }
    return objects;
}

} // namespace

content::Content synthetic_content(std::size_t count, Carrying carrying) {
    content::Content made;
    made.start = std::string(synthetic_screen);
    made.screens[std::string(synthetic_screen)].objects = synthetic_objects(count, carrying);
    made.screens[std::string(other_screen)].objects.push_back(back_object("back"));
    const std::vector<content::Diagnostic> errors = content::bind(made);
    // Callers only ever receive content that bound without a diagnostic; the first diagnostic
    // becomes the exception's text.
    if (!errors.empty()) throw std::logic_error("synthetic content does not bind: " + content::format(errors.front(), "synthetic"));
    return made;
}

std::string large_document(std::size_t bytes) {
    auto written = [](std::size_t per_screen) {
        content::Content document;
        for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
            document.screens[std::string(entry.name)].objects = synthetic_objects(per_screen, Carrying::Controls);
        }
        return content::write_content(document);
    };
    constexpr std::size_t probe = 10;
    const std::size_t probe_size = written(probe).size();
    // Scales the control count linearly from a small probe: if 10 controls per screen write
    // 200,000 bytes, a request for 1,000,000 gives 50. Multiplying before dividing keeps the
    // integer precision. The minimum of 1 means a very small request yields a larger document than
    // asked for.
    return written(std::max<std::size_t>(1, probe * bytes / probe_size));
}

std::size_t object_count(const std::vector<content::ObjectSpec>& objects) noexcept {
    std::size_t count = objects.size();
    // Each level adds its own size and then its subtrees, so one root with three childless
    // children counts 4.
    for (const content::ObjectSpec& spec : objects) count += object_count(*spec.children);
    return count;
}

std::string_view largest_builtin_screen() {
    static const std::string_view largest = [] {
        std::string_view best;
        std::size_t most = 0;
        for (const auto& [name, screen] : content::default_content().screens) {
            // The strict comparison keeps the first screen on a tie.
            if (const std::size_t n = object_count(screen.objects); n > most) {
                most = n;
                best = name;
            }
        }
        return best;
    }();
    return largest;
}

// runtime_ holds a pointer to stage_, so stage_ must stay declared before it: it is then built
// first and destroyed last. The record is switched off before start so that opening the first
// screen is not recorded either.
Session::Session(const content::Content& content, std::string_view start) : stage_(content), runtime_(&stage_) {
    runtime_.keep_record(false);
    if (!runtime_.start(start)) throw std::logic_error("the content has no screen " + std::string(start));
}

host::ObjectId Session::control(std::string_view name) const {
    // A walk over the tree rather than a copy of the top-level list: the driver of the
    // allocation count must not allocate itself.
    host::ObjectId found{};
    runtime_.for_each_object([&](const host::Object& object) {
        // The visit goes on after a match, so the null test is what keeps the first object of that
        // name.
        if (found.is_null() && object.name() == name) found = object.id();
    });
    return found;
}

void Session::press_all() {
    for (const host::ObjectId id : runtime_.top_level_objects()) {
        runtime_.press(id);
        // Direct children are pressed too, since some synthetic screens hang all their controls
        // under one root; deeper levels are not reached.
        for (const host::ObjectId child : runtime_.object(id)->children()) runtime_.press(child);
    }
    // A frame of zero length delivers the presses without moving time forward.
    runtime_.run_frame(0.0F);
}

// Inverts the parent relation into lists of children indexed by the parent's catalogue id. Screens
// without a parent are in no list, and siblings keep catalogue order because the loop runs in it.
ScreenTree::ScreenTree() : children_(navigation::screen_count) {
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        const std::string_view parent = content::default_parent(entry.name);
        if (parent.empty()) continue;
        children_[static_cast<std::size_t>(navigation::lookup(parent)->id)].push_back(entry.name);
    }
}

const std::vector<std::string_view>& ScreenTree::children(std::string_view screen) const {
    return children_[static_cast<std::size_t>(navigation::lookup(screen)->id)];
}

namespace {

// A hold opens its screen after half a second; ten seconds of frames means it never will.
constexpr int frames_before_giving_up = 600;

// One depth-first walk. Every step returns false on failure, which unwinds the recursion at once
// and leaves the host on whatever screen it had reached. run() moves result_ out, so a Walker
// serves for a single walk.
class Walker {
public:
    Walker(Session& session, const ScreenTree& tree) : session_(session), host_(session.runtime()), tree_(tree) {}

    WalkResult run() {
        // The host's frame counter runs on across walks of the same session, so only the
        // difference belongs to this one.
        const std::uint64_t first_frame = host_.frame();
        const navigation::ScreenEntry* home = navigation::lookup(host_.current_screen());
        if (home == nullptr) {
            fail("the walk starts on a screen the catalogue does not have");
            return std::move(result_);
        }
        visit(home->name);
        result_.frames = host_.frame() - first_frame;
        return std::move(result_);
    }

private:
    bool fail(std::string message) {
        // The first message wins; returning false lets callers fail and return in one expression.
        if (result_.error.empty()) result_.error = std::move(message);
        return false;
    }

    bool open(std::string_view child) {
        const host::ObjectId control = session_.control(child);
        if (control.is_null()) return fail("no control " + std::string(child) + " on " + std::string(host_.current_screen()));
        if (navigation::lookup(child)->family == navigation::LoaderFamily::hold) {
            host_.press(control);
            // The control stays pressed while frames run, and the loop stops on the first frame
            // that shows the child.
            for (int i = 0; i < frames_before_giving_up && host_.current_screen() != child; ++i) host_.run_frame(frame_time);
        } else {
            host_.press(control);
            host_.release(control);
            host_.activate(control);
            // A tap is the full press, release and activate sequence, followed by one frame in
            // which the screen change has to happen.
            host_.run_frame(frame_time);
        }
        ++result_.changes;
        return host_.current_screen() == child || fail("the control " + std::string(child) + " did not open its screen");
    }

    // Names are the catalogue's own texts, which outlive every screen.
    bool visit(std::string_view screen) {
        ++result_.screens;
        for (const std::string_view child : tree_.children(screen)) {
            // A successful visit ends with its own screen open again, so a single back key is
            // enough to return here from the child. Three screens in a tree therefore give 3
            // visits and 4 changes.
            if (!open(child) || !visit(child)) return false;
            host_.release_key(navigation::back_key);
            host_.run_frame(frame_time);
            ++result_.changes;
            if (host_.current_screen() != screen) {
                return fail("back from " + std::string(child) + " did not return to " + std::string(screen));
            }
        }
        return true;
    }

    Session& session_;
    host::Runtime& host_;
    const ScreenTree& tree_;
    WalkResult result_;
};

} // namespace

WalkResult walk_all(Session& session, const ScreenTree& tree) { return Walker(session, tree).run(); }

} // namespace bench
