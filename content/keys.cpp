// Key lists for messages, from the key table.
#include "content/keys.hpp"

#include "content/escape.hpp"

namespace content {

std::string key_list(KeyKind kind) {
    std::size_t count = 0;
    // Every key that a document may hold, those only read (`$schema`) too.
    for (const KeyInfo& info : content_keys) count += info.kind == kind ? 1 : 0;
    std::string list;
    std::size_t i = 0;
    for (const KeyInfo& info : content_keys) {
        if (info.kind != kind) continue;
        list += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + in_quotes(info.text);
        ++i;
    }
    return list;
}

} // namespace content
