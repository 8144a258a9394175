// Class and operation names: the registry's own text when the registry knows the name, a copy
// of its own otherwise; either way the same text, however it is copied, moved or compared.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/binder.hpp"
#include "content/name.hpp"

namespace {

// A class with an operation, whose names are longer than a string holds in place.
const host::ClassInfo& some_class() {
    for (const host::ClassInfo* cls : content::class_registry().classes()) {
        if (!cls->operations.empty() && cls->name.size() > 15 && cls->operations.front().name.size() > 15) return *cls;
    }
    throw std::logic_error("the registry has no class with an operation");
}

TEST(Name, ARegistryNameViewsTheRegistrysOwnText) {
    const host::ClassInfo& cls = some_class();
    const std::string class_text(cls.name);
    const std::string operation_text(cls.operations.front().name);
    const content::Name class_name = class_text;
    const content::Name operation = operation_text;
    EXPECT_EQ(class_name.data(), cls.name.data());
    EXPECT_EQ(operation.data(), cls.operations.front().name.data());
    EXPECT_EQ(class_name, class_text);
    EXPECT_EQ(operation, operation_text);
}

TEST(Name, KeepsItsTextThroughCopiesMovesAndAssignments) {
    struct Row {
        const char* what;
        std::string text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"a registry name", std::string(some_class().name)},
        {"a name the registry does not know", "No_such_class_anywhere_in_the_registry"},
        {"a short unknown name", "x"},
        {"a name with a NUL", std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<content::Name> names;
        {
            std::string source = row.text;
            names.emplace_back(source);
            source.assign(source.size(), '?'); // a copy of its own does not follow its source
        }
        EXPECT_EQ(names.front(), row.text);
        EXPECT_EQ(names.front().size(), row.text.size());
        EXPECT_EQ(names.front().empty(), row.text.empty());
        content::Name copy = names.front();
        EXPECT_EQ(copy, row.text);
        content::Name moved = std::move(copy);
        EXPECT_EQ(moved, row.text);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from name is empty
        content::Name assigned = "something else entirely, and long";
        assigned = moved;
        EXPECT_EQ(assigned, row.text);
        assigned = assigned; // NOLINT(misc-redundant-expression): assigning a name to itself keeps it
        EXPECT_EQ(assigned, row.text);
        content::Name taken;
        taken = std::move(assigned);
        EXPECT_EQ(taken, row.text);
        for (int i = 0; i < 64; ++i) names.push_back(names.front()); // moved as the vector grows
        for (const content::Name& name : names) EXPECT_EQ(std::string_view(name), row.text);
        EXPECT_EQ(names.back() + ".Op", row.text + ".Op");
        EXPECT_EQ("Class." + names.back(), "Class." + row.text);
    }
}

TEST(Name, ComparesByTextWhateverHoldsIt) {
    const content::Name known = std::string(some_class().name);
    const content::Name unknown = "Unknown_class";
    EXPECT_EQ(known, content::Name(std::string(some_class().name)));
    EXPECT_NE(known, unknown);
    EXPECT_EQ(unknown, "Unknown_class");
    EXPECT_EQ(unknown, std::string_view("Unknown_class"));
    EXPECT_EQ(unknown, std::string("Unknown_class"));
    EXPECT_NE(unknown, "Unknown_clas");
    EXPECT_NE(unknown, "Unknown_classes");
}

} // namespace
