// The link loaders: one hand-over per call, the build setting's text unchanged, no screen request.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "host/class_name.hpp"
#include "host/runtime.hpp"
#include "links/link_loaders.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::EventKind;
using host::Runtime;
using Lines = std::vector<std::string>;

// What CMake was given, passed to this test as it stands (see CMakeLists.txt).
std::string_view configured(std::string_view loader_class) {
// Turns each entry of links.def into one comparison. For the name devfb it tests for
// "Loader_devfb" and returns SCREENS_TEST_LINK_devfb. The other four parameters go unused, but an
// entry passes all five.
#define LINK(name, form, screen, fallback, what) \
    if (loader_class == "Loader_" #name) return SCREENS_TEST_LINK_##name;
#include "links/links.def"
    // A class without an entry gives an empty view, which the first assertion of the typed test
    // reports.
    return {};
}

// Repeats its test for each class in LinkCases. The developer screen has one object with the
// loader on it and the load listener on its activation, so the operation can be reached by C::load
// or by a tap.
template <class T> class LinkLoader : public ::testing::Test {
protected:
    using Loader = T;
    using C = Generated<T, &links::class_table>;
    void SetUp() override {
        ASSERT_TRUE(C::has_operation());
        screens.add("developer", [](Runtime& rt) {
            const host::ObjectId control = rt.create_object("link");
            const auto loader = rt.add_component<Loader>(control);
            rt.object(control)->on_activate().add(C::load_listener(loader));
        });
        ASSERT_TRUE(runtime.start("developer"));
        // Drops the event of the start, so the record's size counts just what the test causes.
        runtime.clear_record();
    }
    host::Ref<Loader> loader() const { return component_on<Loader>(runtime, find_object(runtime, "link")); }
    static std::string link() { return std::string(configured(host::bare_class_name<Loader>())); }

    FixtureScreens screens;
    Runtime runtime{&screens};
};

using LinkCases = ::testing::Types<links::Loader_devemail, links::Loader_devfb, links::Loader_pellorin,
                                   links::Loader_tavik>;
TYPED_TEST_SUITE(LinkLoader, LinkCases);

TYPED_TEST(LinkLoader, EachCallHandsTheConfiguredLinkOverOnceAndOpensNoScreen) {
    ASSERT_FALSE(this->link().empty());
    const auto before = this->loader();
    TestFixture::C::load(*this->runtime.get(before));
    EXPECT_EQ(texts_of(this->runtime, EventKind::Link), Lines{this->link()});
    TestFixture::C::load(*this->runtime.get(before));
    EXPECT_EQ(texts_of(this->runtime, EventKind::Link), (Lines{this->link(), this->link()}))
        << "a second tap hands it over again";
    // The third hand-over goes through the listener registered in SetUp. The three frames after it
    // must add nothing, so the count stays at 3.
    this->runtime.activate(find_object(this->runtime, "link"));
    run_frames(this->runtime, 3, 0.1F);
    EXPECT_EQ(count_of(this->runtime, EventKind::Link), 3U);
    EXPECT_EQ(this->runtime.record().size(), 3U) << "no screen request, no log, nothing else";
    EXPECT_EQ(this->runtime.current_screen(), "developer");
    EXPECT_EQ(this->screens.builds("developer"), 1);
    EXPECT_TRUE(this->runtime.is_live(before));
    EXPECT_EQ(this->runtime.get(before)->stepping(), host::Stepping::None);
}

TEST(LinkLoaders, MailLinkCarriesTheAddressAlone) {
    const std::string_view link = links::Loader_devemail::link;
    ASSERT_TRUE(link.starts_with("mailto:"));
    // 7 is the length of "mailto:", which the assertion above has confirmed.
    const std::string_view address = link.substr(7);
    // These characters would open or join a query or fragment, and so carry a subject or body
    // beside the address.
    EXPECT_EQ(address.find_first_of("?&#="), std::string_view::npos) << link;
    EXPECT_EQ(std::count(address.begin(), address.end(), '@'), 1) << link;
}

} // namespace
} // namespace screens_test
