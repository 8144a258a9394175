// `screens content`, `screens check` and `screens graph`.
#include "app/cli/content_commands.hpp"

#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/common/options.hpp"
#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/loader.hpp"
#include "content/suggest.hpp"
#include "content/writer.hpp"

namespace app::cli {
namespace {

/// The content that a command was given: a file, standard input ("-"), or the built-in one.
struct Source {
    std::string label; ///< how findings name it: the path as given, <stdin> or <built-in>
    // Empty means the built-in content, not a failed read. A failed read is a value here whose own
    // content is empty.
    std::optional<content::LoadedContent> read;

    // Gives null when a read produced no content. For a read source the pointer leads into this
    // object, so the Source must outlive its use.
    [[nodiscard]] const content::Content* content() const {
        if (!read) return &content::default_content();
        return read->content ? &*read->content : nullptr;
    }
    // The span borrows the diagnostics held in read, and is empty for the built-in content.
    [[nodiscard]] std::span<const content::Diagnostic> errors() const {
        if (!read) return {};
        return read->diagnostics;
    }
    [[nodiscard]] bool stopped() const { return read && read->stopped; }
};

// The Doing covers only the load and ends on return, so callers set their own for the step that
// follows.
Source source_of(const std::optional<std::string>& file, std::istream& in, std::size_t max_errors) {
    const Doing doing("reading the content");
    if (!file) return Source{"<built-in>", std::nullopt};
    if (*file == "-") return Source{"<stdin>", content::load_content_stream(in, ".", max_errors)};
    return Source{*file, content::load_content_file(*file, max_errors)};
}

} // namespace

int content_command(const Io& io) {
    io.out << content::write_content(content::default_content());
    return exit_status(Outcome::Done);
}

int check_command(const CheckOptions& options, const Io& io) {
    const std::optional<std::size_t> max_errors = options.max_errors.value("check", io.err);
    if (!max_errors) return exit_status(Outcome::BadUsage);
    const Source source = source_of(options.file, io.in, *max_errors);
    // Copied out of the source because the checker's findings are appended to them below.
    std::vector<content::Diagnostic> findings(source.errors().begin(), source.errors().end());
    // The checker needs loaded content; when the read gave none, the report holds the read's
    // diagnostics alone.
    if (const content::Content* loaded = source.content()) {
        const Doing doing("checking the content");
        std::vector<content::Diagnostic> warnings = content::check_content(*loaded);
        findings.insert(findings.end(), warnings.begin(), warnings.end());
    }
    // The limit is passed only when reading stopped at it, and 0 otherwise. With --max-errors 5
    // and a file read to its end, report() gets 0.
    for (const std::string& line :
         content::report(findings, source.label, source.stopped() ? *max_errors : 0, app::max_errors_hint))
        io.out << line << '\n';
    // Decided over the read and checker findings together: warnings alone still end as Done.
    return exit_status(content::has_errors(findings) ? Outcome::ContentErrors : Outcome::Done);
}

int graph_command(const GraphOptions& options, const Io& io) {
    std::optional<std::size_t> depth;
    // The depth is checked before anything is read, so a bad value is refused without touching the
    // file or standard input. Without --depth it stays empty, which differs from a depth of 0.
    if (options.depth) {
        depth = app::whole_number(*options.depth);
        if (!depth)
            return usage_error(io.err, "graph",
                               "bad value " + content::in_quotes(*options.depth) + " for --depth; it is a whole number of moves, from 0 to " +
                                   std::to_string(std::numeric_limits<std::size_t>::max()));
    }
    const std::optional<std::size_t> max_errors = options.max_errors.value("graph", io.err);
    if (!max_errors) return exit_status(Outcome::BadUsage);
    const Source source = source_of(options.file, io.in, *max_errors);
    const content::Content* loaded = source.content();
    // The diagnostics go to err because out is meant for DOT alone, often piped into another
    // program.
    if (loaded == nullptr) {
        for (const content::Diagnostic& error : source.errors())
            io.err << content::format(error, source.label) << '\n';
        if (source.stopped()) io.err << content::stopped_line(source.label, *max_errors, app::max_errors_hint) << '\n';
        return exit_status(Outcome::BadContent);
    }
    const Doing doing("drawing the graph");
    // No depth is passed here: the parser lets --depth through only together with --from.
    if (!options.from) {
        io.out << content::write_dot(*loaded);
        return exit_status(Outcome::Done);
    }
    // An empty result is taken to mean that the content has no screen of that name. Nothing has
    // been written to out at that point.
    const std::optional<std::string> part = content::write_dot(*loaded, *options.from, depth);
    if (!part) {
        std::vector<std::string_view> screens;
        // These are views of names owned by the loaded content, which source keeps alive until the
        // function returns.
        for (const auto& [screen, objects] : loaded->screens) screens.emplace_back(screen);
        io.err << "screens graph: --from: the content has no screen " << content::in_quotes(*options.from)
               << content::did_you_mean(content::NearNames(std::move(screens)).near(*options.from)) << '\n';
        return exit_status(Outcome::NotThere);
    }
    io.out << *part;
    return exit_status(Outcome::Done);
}

} // namespace app::cli
