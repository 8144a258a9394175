// `screens content`, `screens check` and `screens graph`.
#include "app/cli/content_commands.hpp"

#include <optional>
#include <ostream>
#include <string>

#include "app/cli/cli.hpp"
#include "app/cli/usage.hpp"
#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/reader.hpp"

namespace app::cli {
namespace {

/// The content that a command was given: a file, standard input ("-"), or the built-in one.
struct Source {
    std::string label; ///< how findings name it: the path as given, <stdin> or <built-in>
    std::optional<content::ReadResult> read;

    [[nodiscard]] const content::Content* content() const {
        if (!read) return &content::default_content();
        return read->content ? &*read->content : nullptr;
    }
    [[nodiscard]] std::span<const content::Diagnostic> errors() const {
        if (!read) return {};
        return read->diagnostics;
    }
};

/// The source named by the arguments, or a usage error (and exit_usage) when they name none.
std::optional<Source> source_of(std::string_view command, std::span<const std::string_view> args,
                                std::istream& in, std::ostream& err, int& status) {
    if (args.size() > 1) {
        status = usage_error(err, command, std::string(command) + " takes at most one FILE");
        return std::nullopt;
    }
    if (args.empty()) return Source{"<built-in>", std::nullopt};
    const std::string_view file = args[0];
    if (file == "-") return Source{"<stdin>", content::read_content_stream(in)};
    if (file.starts_with('-')) {
        status = usage_error(err, command, "unknown option '" + printable(file) + "'");
        return std::nullopt;
    }
    return Source{printable(file), content::read_content_file(std::string(file))};
}

std::string counted(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

} // namespace

int content_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) return usage_error(err, "content", "content takes no arguments");
    out << content::write_content(content::default_content());
    return exit_ok;
}

int check_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err) {
    int status = exit_usage;
    const std::optional<Source> source = source_of("check", args, in, err, status);
    if (!source) return status;
    std::vector<content::Diagnostic> findings(source->errors().begin(), source->errors().end());
    if (const content::Content* loaded = source->content()) {
        std::vector<content::Diagnostic> warnings = content::check_content(*loaded);
        findings.insert(findings.end(), warnings.begin(), warnings.end());
    }
    std::size_t errors = 0;
    for (const content::Diagnostic& finding : findings) {
        out << content::format(finding, source->label) << '\n';
        errors += finding.severity == content::Severity::Error ? 1 : 0;
    }
    out << source->label << ": " << counted(errors, "error") << ", " << counted(findings.size() - errors, "warning")
        << '\n';
    return errors > 0 ? exit_failure : exit_ok;
}

int graph_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err) {
    int status = exit_usage;
    const std::optional<Source> source = source_of("graph", args, in, err, status);
    if (!source) return status;
    const content::Content* loaded = source->content();
    if (loaded == nullptr) {
        for (const content::Diagnostic& error : source->errors()) err << content::format(error, source->label) << '\n';
        return exit_usage;
    }
    out << content::write_dot(*loaded);
    return exit_ok;
}

} // namespace app::cli
