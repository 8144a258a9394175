// What must hold for any input of each reader: the fuzz targets check it on every input they
// make, and the regular tests on the seed corpora and on every input a fuzzer ever failed on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace screens_fuzz {

/// A broken property, or nothing. Each text is taken as it is: any bytes.
using Verdict = std::optional<std::string>;

/// The catalogue's lookup and membership agree with a plain search through all screens, and
/// the class registry's with one through all classes.
[[nodiscard]] Verdict catalogue_property(std::string_view text);

/// The content reader reads the text, or says why not in messages that are safe to print; what
/// it reads writes back to the same content, and its start screen opens and runs.
[[nodiscard]] Verdict content_property(std::string_view text);

/// The pictures of a content (the bytes after the first NUL are every picture's file): each
/// path is taken or refused at its place with a printable message, what is taken is within
/// the limits and agrees with the decoder, and no path resolves outside the content's folder.
[[nodiscard]] Verdict picture_property(std::string_view text);

/// The fast content reader, where it takes the text (whole, and in pieces of `piece` bytes),
/// gives what the parser gives: the same content, the same findings in the same words at the
/// same places (the checker's warnings too), and the same stop.
[[nodiscard]] Verdict fast_read_agrees(std::string_view text, std::size_t piece = 0);

/// The script parser makes each line a command or an error on that line; the numbers it accepts
/// are ones the player can run, and a hold covers exactly the frames it needs.
[[nodiscard]] Verdict script_property(std::string_view text);

} // namespace screens_fuzz
