// The properties of the readers, shared by the fuzz targets and the regular tests.
#include "fuzz/properties.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/play/script.hpp"
#include "content/checker.hpp"
#include "content/escape.hpp"
#include "content/loader.hpp"
#include "content/pictures.hpp"
#include "content/reader.hpp"
#include "content/writer.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "navigation/catalogue.hpp"

namespace screens_fuzz {
namespace {

// [SECTION] Catalogue

const navigation::ScreenEntry* linear_lookup(std::string_view text) noexcept {
    // The plain search that the real lookup is measured against. The loop takes references because
    // the entry's address is the answer: lookup_agrees compares pointers.
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        if (entry.name == text) return &entry;
    }
    return nullptr;
}

Verdict lookup_agrees(std::string_view text) {
    const navigation::ScreenEntry* expected = linear_lookup(text);
    const navigation::ScreenEntry* found = navigation::lookup(text);
    // Compares addresses, so an entry with the right name from somewhere else would fail too.
    if (found != expected) {
        return expected == nullptr ? "lookup finds a screen for a text that is no screen name"
                                   : "lookup misses the screen '" + std::string(expected->name) + "'";
    }
    // contains has to give the same answer as the search, for names and for other texts alike.
    if (navigation::contains(text) != (expected != nullptr)) return "contains and the plain search disagree";
    if (found != nullptr && !navigation::is_screen_name_form(found->name)) return "a screen name without the form of one";
    return std::nullopt;
}

// [SECTION] Messages

/// Where a message would carry something a terminal acts on, or bytes that are no UTF-8.
Verdict unsafe_to_print(std::string_view text) {
    // The step is at the end of the body, because each round moves on by a whole character of one
    // to four bytes.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Line breaks and tabs are refused as well, so a message stays on one line.
        if (byte < 0x20 || byte == 0x7F) return "a message holds the control byte " + std::to_string(byte);
        std::size_t length = 1;
        if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
        } else if (byte >= 0xE0) {
            length = 3;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
        } else if (byte >= 0x80) {
            // What arrives here is 0x80 to 0xC1: continuation bytes with no lead before them, and
            // the two leads that could only begin overlong encodings.
            return "a message holds a byte that is no UTF-8";
        }
        // Comes before the reads of text[i + k], and makes text[i + 1] good for the C1 test
        // further down.
        if (i + length > text.size()) return "a message ends inside a UTF-8 character";
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) return "a message holds a byte that is no UTF-8";
        }
        // U+0080 to U+009F: the C1 controls, which terminals take for escape sequences.
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return "a message holds a C1 control character";
        // U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069: they reorder the line.
        const std::string_view character = text.substr(i, length);
        // The last two tests read character[2], which is there because a lead of 0xE2 gives a
        // length of 3. U+202E, for one, is E2 80 AE, and AE is the end of the first range.
        if (character == "\xD8\x9C" || character == "\xE2\x80\x8E" || character == "\xE2\x80\x8F" ||
            (character.starts_with("\xE2\x80") && character[2] >= '\xAA' && character[2] <= '\xAE') ||
            (character.starts_with("\xE2\x81") && character[2] >= '\xA6' && character[2] <= '\xA9')) {
            return "a message holds a bidirectional control character";
        }
        i += length;
    }
    return std::nullopt;
}

// [SECTION] Content

// The start screen opens; a tap and a long hold on each of its first controls and a back key
// run through the host.
Verdict runs(const content::Content& content) {
    // Declared before the runtime, which holds a pointer to it: the stage is then destroyed after
    // the runtime.
    content::Stage stage(content);
    host::Runtime runtime(&stage);
    runtime.keep_record(false);
    if (!runtime.start(content.start)) return "the start screen of content that was read does not open";
    // Listed once, before anything is tapped. A tap may open another screen, so the host may also
    // be given ids whose objects are gone by then.
    const std::vector<content::Control> controls = stage.controls(runtime);
    // At most eight controls are tried, which bounds the work for one input, and none once the
    // host has asked to quit.
    for (std::size_t i = 0; i < controls.size() && i < 8 && !runtime.quit_requested(); ++i) {
        runtime.press(controls[i].object);
        runtime.activate(controls[i].object);
        // Half a second passes while the control is down, which gives a hold time to act; the
        // frame after the release adds no time.
        runtime.run_frame(0.5F);
        runtime.release(controls[i].object);
        runtime.run_frame(0.0F);
    }
    runtime.release_key("escape");
    runtime.run_frame(1.0F / 60.0F);
    // Whatever the taps and the back key led to, the screen the host ends on must be one that the
    // content has.
    if (!stage.has_screen(runtime.current_screen())) return "the host is on a screen that the content does not have";
    return std::nullopt;
}

// [SECTION] Scripts

bool usable_seconds(float seconds) noexcept { return std::isfinite(seconds) && seconds >= 0.0F; }

std::string at_line(std::size_t line, std::string_view what) { return "line " + std::to_string(line) + ": " + std::string(what); }

// The fewest frames whose float32 sum reaches the hold's time: summed again where that is cheap.
Verdict covers(const app::play::Command& hold, float frame_time) {
    // 65536 frames. Repeating the sum costs one addition a frame, so a longer hold passes without
    // the check of its count.
    constexpr std::uint64_t affordable = std::uint64_t{1} << 16;
    if (hold.frames < 1) return at_line(hold.line, "a hold covers no frame");
    if (hold.frames > affordable) return std::nullopt;
    // The sum has to be a float built up frame by frame: a double, or a product of count and frame
    // time, rounds differently and could reach the time at another frame.
    float sum = 0.0F;
    // Sums all frames but the last, which must still fall short. At 0.25 a frame, a hold of 1.0
    // needs 4 frames: three give 0.75, and the fourth reaches 1.0. If the count were 5, the loop
    // would already meet 1.0 and report too many.
    for (std::uint64_t i = 1; i < hold.frames; ++i) {
        sum += frame_time;
        if (sum >= hold.seconds) return at_line(hold.line, "a hold covers more frames than it needs");
    }
    // With a count of 3 in that example the total is 0.75, which is too few. Written as a negation
    // so that a NaN, which fails each comparison, is reported as well.
    if (!(sum + frame_time >= hold.seconds)) return at_line(hold.line, "a hold covers fewer frames than it needs");
    return std::nullopt;
}

// frame_time goes in and out: a frame time command changes it for the commands after it, so the
// commands must be passed in script order.
Verdict command_holds(const app::play::Command& command, float& frame_time) {
    using app::play::CommandKind;
    switch (command.kind) {
    case CommandKind::FrameTime:
        // Tested before it is stored, so that covers does not sum with a negative or infinite
        // frame time.
        if (!usable_seconds(command.seconds)) return at_line(command.line, "a frame time that no frame can run with");
        frame_time = command.seconds;
        return std::nullopt;
    case CommandKind::Hold:
        if (!usable_seconds(command.seconds)) return at_line(command.line, "a hold time that is no usable number");
        // Uses the frame time in force at this line; the hold's own time has just been found
        // finite and not negative, as the sum needs.
        if (auto broken = covers(command, frame_time)) return broken;
        // A hold acts on a named control too, so it goes on to the test for a name.
        [[fallthrough]];
    case CommandKind::Press:
    case CommandKind::Release:
    case CommandKind::Tap:
    case CommandKind::Reset:
    case CommandKind::Expect:
        if (command.name.empty()) return at_line(command.line, "a command without the name it acts on");
        return std::nullopt;
    case CommandKind::Frames:
    case CommandKind::Back:
    case CommandKind::Controls: return std::nullopt;
    }
    // Reached only with a kind that no case names.
    return std::nullopt;
}

} // namespace

// The classes that content names, found by hash: they agree with a search through the list.
Verdict class_lookup_agrees(std::string_view text) {
    const host::ClassRegistry& registry = content::class_registry();
    const host::ClassInfo* expected = nullptr;
    for (const host::ClassInfo* cls : registry.classes()) {
        // Goes on after a match, so if two classes had one name, the later one would be expected.
        if (cls->name == text) expected = cls;
    }
    if (registry.find(text) != expected) return "the class registry and the plain search disagree";
    // Only whether lookup finds something is compared here; which class it is was settled by find.
    if (static_cast<bool>(registry.lookup(text)) != (expected != nullptr)) return "registry lookup and find disagree";
    return std::nullopt;
}

Verdict catalogue_property(std::string_view text) {
    if (auto broken = lookup_agrees(text)) return broken;
    if (auto broken = class_lookup_agrees(text)) return broken;
    // Every prefix by whole groups too: near-misses of real names.
    for (std::string_view prefix = navigation::prefix_of(text); !prefix.empty(); prefix = navigation::prefix_of(prefix)) {
        if (auto broken = lookup_agrees(prefix)) return broken;
    }
    return std::nullopt;
}

namespace {

/// The findings as `screens check` prints them, one line each.
std::string printed(const content::ReadResult& read) {
    // Findings are compared as printed text, so a difference in wording, order or place counts,
    // and the report can show both sides.
    std::string lines;
    for (const content::Diagnostic& diagnostic : read.diagnostics) lines += content::format(diagnostic, "doc") + '\n';
    // Stopping early is part of the result: two reads with the same findings still differ if only
    // one of them stopped.
    if (read.stopped) lines += "(stopped)\n";
    return lines;
}

} // namespace

Verdict fast_read_agrees(std::string_view text, std::size_t piece) {
    const std::optional<content::ReadResult> fast =
        content::detail::read_content_fast(text, content::class_registry(), content::default_max_errors, piece);
    // The fast reader may give no result for a text, and then there is nothing to compare.
    if (!fast) return std::nullopt;
    const content::ReadResult parsed =
        content::detail::read_content_parsed(text, content::class_registry(), content::default_max_errors);
    if (printed(*fast) != printed(parsed)) {
        return "the fast reader's findings differ from the parser's:\n" + printed(*fast) + "against\n" + printed(parsed);
    }
    // Once both are known to agree on having content, the single test below is enough for reading
    // either.
    if (fast->content.has_value() != parsed.content.has_value()) return "the fast reader reads content where the parser does not, or the other way";
    if (!fast->content) return std::nullopt;
    if (!(*fast->content == *parsed.content)) return "the fast reader reads other content than the parser";
    // Asked besides equality, so that a difference which the comparison of contents does not look
    // at can still show in the text.
    if (content::write_content(*fast->content) != content::write_content(*parsed.content)) {
        return "the fast reader's content writes another text than the parser's";
    }
    // The places of the checker's warnings come from the positions of the keys.
    content::ReadResult fast_warnings;
    // These two results serve only to carry the warnings through printed.
    content::ReadResult parsed_warnings;
    fast_warnings.diagnostics = content::check_content(*fast->content);
    parsed_warnings.diagnostics = content::check_content(*parsed.content);
    if (printed(fast_warnings) != printed(parsed_warnings)) return "the checker places its warnings otherwise after the fast reader";
    return std::nullopt;
}

// Checks the reader in stages, each resting on the one before: the fast reader and the parser
// agree, the findings can be printed, there is content exactly when there is no error, the content
// survives being written and read, and the host can run it.
Verdict content_property(std::string_view text) {
    // Whole, and in small pieces that end inside every kind of token somewhere.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
        if (auto broken = fast_read_agrees(text, piece)) return "in pieces of " + std::to_string(piece) + ": " + *broken;
    }
    const content::ReadResult read = content::read_content(text);
    for (const content::Diagnostic& diagnostic : read.diagnostics) {
        if (diagnostic.message.empty()) return "a diagnostic without a message";
        // The message and the place are both tested, as either may carry text out of the document.
        if (auto broken = unsafe_to_print(diagnostic.message)) return *broken + ": " + diagnostic.message;
        if (auto broken = unsafe_to_print(diagnostic.place.str())) return *broken + " (in a place): " + diagnostic.place.str();
    }
    if (!read.content) {
        // Warnings alone do not explain missing content; there must be an error.
        if (!content::has_errors(read.diagnostics)) return "nothing was read, and no error says why";
        return std::nullopt;
    }
    // The other direction: content may come with warnings, but not with an error.
    if (content::has_errors(read.diagnostics)) return "content was read despite an error";

    const std::string written = content::write_content(*read.content);
    const content::ReadResult again = content::read_content(written);
    // What the writer makes must be acceptable to the reader, whatever the first document looked
    // like.
    if (!again.content) {
        return "the written content does not read back: " +
               (again.diagnostics.empty() ? std::string("no message") : again.diagnostics.front().message);
    }
    if (!(*again.content == *read.content)) return "the written content reads back as other content";
    // The first text may differ from the input, in its spacing for example, but from then on
    // reading and writing must change nothing.
    if (content::write_content(*again.content) != written) return "writing the content twice gives two texts";
    return runs(*read.content);
}

Verdict script_property(std::string_view text) {
    const app::play::Script script = app::play::parse_script(text);
    // Starts at 1, so the text after the last line break counts as a line even if it is empty:
    // "a\nb\n" has 3. This is the upper bound for the line numbers below.
    std::size_t lines = 1;
    for (const char c : text) {
        if (c == '\n') ++lines;
    }
    for (const app::play::ScriptError& error : script.errors) {
        if (error.line < 1 || error.line > lines) return at_line(error.line, "an error names a line the script does not have");
        if (error.message.empty()) return at_line(error.line, "an error without a message");
        for (const char c : error.message) {
            const auto byte = static_cast<unsigned char>(c);
            // Stricter than unsafe_to_print: a script's messages must be plain ASCII, so even
            // well-formed UTF-8 is refused.
            if (byte < 0x20 || byte >= 0x7F) return at_line(error.line, "an error message holds a byte that is not printable ASCII");
        }
    }
    // Lines count from 1, so 0 lets the first command stand on any line.
    std::size_t last = 0;
    // Holds are counted with the player's default until a command sets another frame time;
    // command_holds keeps this up to date.
    float frame_time = app::play::default_frame_time;
    for (const app::play::Command& command : script.commands) {
        // Line numbers must rise strictly, which also rules out two commands on one line.
        if (command.line <= last || command.line > lines) return at_line(command.line, "commands out of line order");
        last = command.line;
        if (auto broken = command_holds(command, frame_time)) return broken;
    }
    return std::nullopt;
}

namespace {

/// Every picture's file is the bytes after the document's first NUL, so that the fuzzer writes
/// the pictures as well as the paths that name them.
class FuzzPictures final : public content::PictureFiles {
public:
    // Keeps a view and no copy, so the bytes must outlive this object.
    explicit FuzzPictures(std::string_view bytes) : bytes_(bytes) {}
    [[nodiscard]] std::string shown(std::string_view path) const override { return "fuzz/" + std::string(path); }
    [[nodiscard]] content::PictureBytes read(std::string_view path) const override {
        // Lets a document reach the failed read as well: a path ending in ".gone" acts as a
        // missing file.
        if (path.ends_with(".gone")) return {std::nullopt, "cannot be read: No such file or directory"};
        return {std::string(bytes_), {}};
    }

private:
    std::string_view bytes_;
};

} // namespace

Verdict picture_property(std::string_view text) {
    const std::size_t nul = text.find('\0');
    // With no NUL, find gives npos and the whole text is the document.
    const std::string_view document = text.substr(0, nul);
    // The test for npos is needed: npos + 1 wraps round to 0, and the document itself would be
    // taken as the picture.
    const std::string_view picture = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    const content::ReadResult read = content::read_content(document);
    if (!read.content) return std::nullopt; // the reader's own property covers it

    const content::PictureCheck check = content::check_pictures(*read.content, FuzzPictures(picture));
    // One decoding serves for all paths, because FuzzPictures hands each readable path the same
    // bytes.
    const content::DecodedInfo decoded = content::inspect_picture(picture);
    for (const content::Diagnostic& error : check.errors) {
        if (error.severity != content::Severity::Error) return "a picture's finding is no error";
        if (!error.place.str().ends_with(".picture")) return "a picture's error is not at a 'picture' key: " + error.place.str();
        if (auto broken = unsafe_to_print(error.message)) return *broken + ": " + error.message;
    }
    for (const auto& [path, info] : check.pictures) {
        if (content::picture_path_problem(path)) return "a path with a problem was taken: " + path;
        if (info.width == 0 || info.height == 0 || info.width > content::max_picture_side ||
            info.height > content::max_picture_side)
            return "a picture beyond the limits was taken";
        // A picture that was taken must decode here too, with the same width and height; the first
        // test guards the reads after it.
        if (!decoded.info || decoded.info->width != info.width || decoded.info->height != info.height)
            return "the check and the decoder disagree on a picture";
    }
    // Every path is refused or taken, none both and none forgotten.
    for (const std::string& path : content::picture_paths(*read.content)) {
        const bool taken = check.pictures.contains(path);
        // A refusal is recognised by the quoted path in an error's message, so each refusal has to
        // name its path. Searching with the quotes keeps a.png from matching inside the name
        // ba.png.
        const bool refused = std::any_of(check.errors.begin(), check.errors.end(), [&](const content::Diagnostic& d) {
            return d.message.find(content::in_quotes(path)) != std::string::npos;
        });
        // Equal values are the two failures at once: both true means taken and refused, both false
        // means forgotten.
        if (taken == refused) return "the path " + content::in_quotes(path) + (taken ? " was taken and refused" : " was neither taken nor refused");
    }
    // The folder reader never leaves its folder, whatever the path.
    const content::FolderPictures folder(FUZZ_PICTURE_FOLDER);
    for (const std::string& path : content::picture_paths(*read.content)) {
        // Only paths of an acceptable form are resolved; the others were to be refused above.
        if (content::picture_path_problem(path)) continue;
        if (const auto file = folder.resolve(path)) {
            // The folder is brought to its canonical form, with links and dot segments resolved,
            // because the comparison after it is one of plain text.
            const auto root = std::filesystem::weakly_canonical(folder.folder());
            if (file->string().compare(0, root.string().size(), root.string()) != 0) return "a path resolved outside its folder: " + path;
        }
    }
    return std::nullopt;
}

} // namespace screens_fuzz
