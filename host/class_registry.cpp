// The class registry: every class by name, in a hash table, and the classes sorted by name.
#include "host/class_registry.hpp"

#include <algorithm>

#include "host/contract.hpp"

namespace host {

const Operation* ClassInfo::find_operation(std::string_view operation) const noexcept {
    for (const Operation& op : operations) {
        if (op.name == operation) return &op;
    }
    return nullptr;
}

ClassRegistry::ClassRegistry(std::initializer_list<std::span<const ClassInfo>> tables) {
    for (auto table : tables) {
        for (const ClassInfo& cls : table) sorted_.push_back(&cls);
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
    const auto same = std::adjacent_find(sorted_.begin(), sorted_.end(),
                                         [](auto* a, auto* b) { return a->name == b->name; });
    detail::expect(same == sorted_.end(), "ClassRegistry: two classes share one name");
    by_name_.reserve(sorted_.size());
    for (const ClassInfo* cls : sorted_) by_name_.emplace(cls->name, cls);
}

const ClassInfo* ClassRegistry::find(std::string_view name) const noexcept {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

Found<ClassInfo> ClassRegistry::lookup(std::string_view name) const {
    if (const ClassInfo* cls = find(name)) return {cls, {}};
    return {nullptr, "no component class is named '" + std::string(name) + "'"};
}

Found<Operation> ClassRegistry::lookup_operation(const ClassInfo& cls, std::string_view operation) {
    if (const Operation* op = cls.find_operation(operation)) return {op, {}};
    std::string error = "class '" + std::string(cls.name) + "' has no operation '" +
                        std::string(operation) + "'";
    if (!cls.operations.empty()) {
        error += " (it has:";
        for (const Operation& op : cls.operations) error += " " + std::string(op.name);
        error += ")";
    }
    return {nullptr, error};
}

} // namespace host
