// The bare class name: no namespace, no enclosing class, no template arguments.
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "host/class_name.hpp"

namespace outer_space {
// Compares host::bare_class_name with the expected text for types declared in different places: in
// a named or unnamed namespace, at global scope, inside a class or class template, and inside a
// function. The types are empty because nothing but their names matters.
struct Plain {};
template <class T> struct Wrap {
    struct Inner {};
};
struct Enclosing {
    struct Nested {};
};
} // namespace outer_space

struct AtGlobalScope {};

namespace {
struct Hidden {};
} // namespace

template <class T> struct TemplateAtGlobalScope {};

// Here the enclosing scope is a function template, so both the function and its argument T must be
// left out of the name of Local.
template <class T> std::string_view local_class_name() {
    struct Local {};
    return host::bare_class_name<Local>();
}

namespace screens_test {
namespace {

TEST(BareClassName, DropsNamespacesEnclosingClassesAndTemplateArguments) {
    const struct Row {
        std::string_view got;
        std::string_view want;
    } rows[] = {
        {host::bare_class_name<outer_space::Plain>(), "Plain"},
        {host::bare_class_name<AtGlobalScope>(), "AtGlobalScope"},
        {host::bare_class_name<Hidden>(), "Hidden"},
        {host::bare_class_name<outer_space::Enclosing::Nested>(), "Nested"},
        {host::bare_class_name<outer_space::Wrap<int>>(), "Wrap"},
        {host::bare_class_name<outer_space::Wrap<std::string>>(), "Wrap"},
        {host::bare_class_name<TemplateAtGlobalScope<outer_space::Plain>>(), "TemplateAtGlobalScope"},
        {host::bare_class_name<outer_space::Wrap<int>::Inner>(), "Inner"},
        {host::bare_class_name<outer_space::Wrap<outer_space::Enclosing::Nested>::Inner>(), "Inner"},
        {local_class_name<std::string>(), "Local"},
    };
    for (const Row& row : rows) {
        // Names the expected class in a failure, since the rows share one check.
        SCOPED_TRACE(row.want);
        EXPECT_EQ(row.got, row.want);
    }
}

TEST(BareClassName, IsKnownAtCompileTime) {
    // Checked by the compiler: a wrong name, or a call that is no constant expression, stops the
    // build. SUCCEED merely gives the test something to report when run.
    static_assert(host::bare_class_name<outer_space::Plain>() == "Plain");
    SUCCEED();
}

} // namespace
} // namespace screens_test
