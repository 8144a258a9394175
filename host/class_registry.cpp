// The class registry: every class by name, through the lookups of the libraries' own tables.
#include "host/class_registry.hpp"

#include <algorithm>

#include "host/contract.hpp"

namespace host {

// Resolves class and operation names against at most four tables, asked in the order they were
// given, with the first hit winning. A query goes table by table through two helpers, which use a
// table's own lookup where it has one and otherwise scan its rows. The constructor runs the same
// search to check for duplicates while it fills the tables; after that only the sorted list
// changes, built on demand.
const Operation* ClassInfo::find_operation(std::string_view operation) const noexcept {
    for (const Operation& op : operations) {
        if (op.name == operation) return &op;
    }
    return nullptr;
}

namespace {

const ClassInfo* find_in(const ClassTable& table, std::string_view name) noexcept {
    if (table.find != nullptr) return table.find(name);
    for (const ClassInfo& cls : table.rows) {
        if (cls.name == name) return &cls;
    }
    return nullptr;
}

// In a scan, an operation of an earlier row wins over a class name in a later one. The result
// views the row's text, not the argument, so it does not depend on the argument's lifetime.
std::string_view text_in(const ClassTable& table, std::string_view name) noexcept {
    if (table.find_text != nullptr) return table.find_text(name);
    for (const ClassInfo& cls : table.rows) {
        if (cls.name == name) return cls.name;
        if (const Operation* op = cls.find_operation(name)) return op->name;
    }
    return {};
}

} // namespace

ClassRegistry::ClassRegistry(std::initializer_list<ClassTable> tables) {
    detail::expect(tables.size() <= most_tables, "ClassRegistry: more tables than it has room for");
    for (const ClassTable& table : tables) {
        // Each table's own names are unique (its library proves it); against the tables before it,
        // each of its classes is looked up there (the first has none before it).
        for (std::size_t i = 0; count_ > 0 && i < table.rows.size(); ++i) {
            detail::expect(find(table.rows[i].name) == nullptr, "ClassRegistry: two classes share one name");
        }
        // Stored only after its rows are checked: were it counted earlier, find would meet each
        // row in its own table and take it for a duplicate. The copy holds spans, so the rows must
        // outlive the registry.
        tables_[count_++] = table;
    }
}

const ClassInfo* ClassRegistry::find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
        if (const ClassInfo* cls = find_in(tables_[i], name)) return cls;
    }
    return nullptr;
}

std::string_view ClassRegistry::find_text(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
        if (const std::string_view text = text_in(tables_[i], name); !text.empty()) return text;
    }
    return {};
}

std::span<const ClassInfo* const> ClassRegistry::classes() const {
    // Threads that ask first at the same time share one build, and later calls leave the vector
    // alone, so returned spans stay valid as long as the registry.
    std::call_once(sorted_once_, [this] {
        for (std::size_t i = 0; i < count_; ++i) {
            for (const ClassInfo& cls : tables_[i].rows) sorted_.push_back(&cls);
        }
        std::sort(sorted_.begin(), sorted_.end(), [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
    });
    return sorted_;
}

Found<ClassInfo> ClassRegistry::lookup(std::string_view name) const {
    if (const ClassInfo* cls = find(name)) return {cls, {}};
    return {nullptr, "no component class is named '" + std::string(name) + "'"};
}

Found<Operation> ClassRegistry::lookup_operation(const ClassInfo& cls, std::string_view operation) {
    if (const Operation* op = cls.find_operation(operation)) return {op, {}};
    std::string error = "class '" + std::string(cls.name) + "' has no operation '" +
                        std::string(operation) + "'";
    // With operations Open and Close the message ends in " (it has: Open Close)"; a class without
    // operations gets no list.
    if (!cls.operations.empty()) {
        error += " (it has:";
        for (const Operation& op : cls.operations) error += " " + std::string(op.name);
        error += ")";
    }
    return {nullptr, error};
}

} // namespace host
