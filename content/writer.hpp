// Writing content as a JSON document that the reader reads back as the same content.
#pragma once

#include <string>

#include "content/model.hpp"

namespace content {

/// The document as JSON text, one object of a screen a line, defaults left out; reading it
/// back gives the same content.
[[nodiscard]] std::string write_content(const Content& content);

} // namespace content
