// The cover walk: every control of every screen that navigation reaches tapped and held, and
// every back key pressed, on a headless runtime; and what was reached, as a table and as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "content/place.hpp"

namespace app::play {

/// What one gesture did (its effect), read from the events of its frames.
struct Effect {
    std::string opens;                ///< the screen that the host opened; empty when none
    std::vector<std::string> links;   ///< the links handed to the system, in order
    std::vector<std::string> missing; ///< screens asked for that the content lacks
    bool quits = false;

    /// As the table shows it: "opens info", "link mailto:x", "quits", "nothing".
    [[nodiscard]] std::string str() const;
    friend bool operator==(const Effect&, const Effect&) = default;
};

/// A screen of the content and what the walk found of it.
struct CoveredScreen {
    std::string_view name;
    content::Place place;
    bool reached = false;        ///< the host opened it in some run of the walk
    std::size_t states = 0;      ///< the sets of kept objects it was walked with
    std::vector<Effect> back;   ///< what its back key did, each different outcome once
};

/// A control of the content (an object with a component or an activation).
struct CoveredControl {
    std::string_view screen; ///< the screen whose objects hold it
    std::string_view name;
    content::Place place;
    bool reached = false;     ///< tapped and held on an open screen
    std::vector<Effect> tap; ///< each different outcome once, in the order found
    std::vector<Effect> hold;
    std::string never; ///< why it was never reached
};

/// A link that a gesture handed to the system.
struct HandedLink {
    std::string link;
    content::Place control;
};

/// What the walk reached, in content order.
struct CoverReport {
    std::string start;
    std::vector<CoveredScreen> screens;
    std::vector<CoveredControl> controls;
    std::vector<HandedLink> links; ///< each link and control once
    /// Where the app did other than the content's model of it says, or the walk stopped short.
    std::vector<std::string> notes;
    std::size_t runs = 0;     ///< runs of the app, each from the start screen
    std::size_t states = 0;   ///< screens with their kept objects, each walked once
    std::uint64_t frames = 0; ///< frames of all runs
    bool complete = true;     ///< false when the model stopped following kept objects

    [[nodiscard]] std::size_t screens_reached() const noexcept;
    [[nodiscard]] std::size_t controls_reached() const noexcept;
    /// Every screen and every control reached, and nothing noted.
    [[nodiscard]] bool all_reached() const noexcept;
};

/// Walks the content (which must be bound and outlive the call) from its start screen: each
/// screen, with each set of kept objects that navigation brings to it, is reached by a run of
/// its own from the start, and there each control is tapped and held (after each gesture that
/// leaves, the back key or a new run returns), and last the back key is pressed. The trace of
/// every run goes to `trace`: the host's events, "0 run N SCREEN [with KEPT...]" as each run
/// begins, and "FRAME tap|hold NAME PLACE" and "FRAME back" for each gesture, in the frame in
/// which it takes effect.
[[nodiscard]] CoverReport cover(const content::Content& content, float frame_time, std::ostream& trace);

/// The report for people: a row a screen and a row a control, then what was never reached.
void write_table(const CoverReport& report, std::ostream& out);
/// The report as one JSON document.
void write_json(const CoverReport& report, std::ostream& out);

} // namespace app::play
