/*
 * Manages the text behind a name, which is either a view of the registry's constant text or a heap
 * block of its own. The flag owned_ tells the two apart, and release() deletes only an owned block
 * before it returns the name to the empty state. Copying, moving and destruction all keep to one
 * rule: a block has exactly one owner.
 */
#include "content/name.hpp"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "content/binder.hpp"

namespace content {
namespace {

char* copy_of(std::string_view text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

} // namespace

Name::Name(std::string_view text) {
    if (text.empty()) return;
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a name longer than 4 GiB");
    size_ = static_cast<std::uint32_t>(text.size());
    // The registry's rows are constant tables, so their text outlives every name that views it.
    if (const std::string_view known = class_registry().find_text(text); !known.empty()) {
        data_ = known.data();
    } else {
        data_ = copy_of(text);
        owned_ = true;
    }
}

Name::Name(const Name& other) : data_(other.data_), size_(other.size_), owned_(other.owned_) {
    // Without its own block, both names would delete the same one.
    if (owned_) data_ = copy_of(other.view());
}

Name::Name(Name&& other) noexcept
    : data_(std::exchange(other.data_, "")), size_(std::exchange(other.size_, 0)), owned_(std::exchange(other.owned_, false)) {}

Name& Name::operator=(const Name& other) {
    // The copy is made first, so if its allocation throws, this name keeps its old text.
    if (this != &other) *this = Name(other);
    return *this;
}

Name& Name::operator=(Name&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, "");
        size_ = std::exchange(other.size_, 0);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

Name::~Name() { release(); }

void Name::release() noexcept {
    if (owned_) delete[] data_;
    data_ = "";
    size_ = 0;
    owned_ = false;
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.view(); }

} // namespace content
