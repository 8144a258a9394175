#include "content/name.hpp"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "content/binder.hpp"

namespace content {
namespace {

// Every class and operation name of the registry. Its rows are constant tables, so their
// text outlives every name that views it.
const std::unordered_set<std::string_view>& registry_names() {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> all;
        for (const host::ClassInfo* cls : class_registry().classes()) {
            all.insert(cls->name);
            for (const host::Operation& operation : cls->operations) all.insert(operation.name);
        }
        return all;
    }();
    return names;
}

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
    const auto& known = registry_names();
    if (const auto found = known.find(text); found != known.end()) {
        data_ = found->data();
    } else {
        data_ = copy_of(text);
        owned_ = true;
    }
}

Name::Name(const Name& other) : data_(other.data_), size_(other.size_), owned_(other.owned_) {
    if (owned_) data_ = copy_of(other.view());
}

Name::Name(Name&& other) noexcept
    : data_(std::exchange(other.data_, "")), size_(std::exchange(other.size_, 0)), owned_(std::exchange(other.owned_, false)) {}

Name& Name::operator=(const Name& other) {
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
