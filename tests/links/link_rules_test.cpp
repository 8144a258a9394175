// The forms that the four link build settings must have, as good and bad values.
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "links/link_rules.hpp"

namespace screens_test {
namespace {

using links::LinkForm;

// Judges a table of link texts with links::follows and compares each answer with the one written
// in the row. A row names the form, the text and the expected verdict; the reason for a refusal
// goes into the failure trace and takes no part in the comparison. Two static assertions put the
// same function through the compiler, so follows must stay usable in constant expressions. A last
// test asks that each form also has its rule in words.
struct Row {
    // The verdict depends on the form: a closing slash is required after a SiteHome host, but
    // refused after a FacebookPage name.
    LinkForm form;
    // Points at a string literal, which lives as long as the program, so the constexpr table needs
    // to own no text.
    std::string_view link;
    bool good;
    // Good rows leave this out. The default is an empty string and not null, because the trace
    // appends it to a std::string.
    const char* why = "";
};

// Grouped by form, with rows on host labels near the end that mix the forms, since the hyphen rule
// is expected of all three: x-.org is refused, x--y.example.org accepted. The two imitation hosts
// test how Facebook's host is matched. A search for facebook.com anywhere would accept
// facebook.com.example.org, and a bare test of the ending would accept notfacebook.com. A match
// must therefore end with the host and begin at a label, as m.facebook.com does.
constexpr Row rows[] = {
    {LinkForm::Mail, "mailto:developer@example.com", true},
    {LinkForm::Mail, "mailto:first.last+tag@mail.example.co.uk", true},
    {LinkForm::Mail, "mailto:a_b-c%41@x-y.org", true},
    {LinkForm::Mail, "mailto:developer@example.com?subject=Hello", false, "query"},
    {LinkForm::Mail, "mailto:developer@example.com?body=x", false, "body"},
    {LinkForm::Mail, "mailto:?to=developer@example.com", false, "address in the query"},
    {LinkForm::Mail, "mailto:developer@example.com#top", false, "fragment"},
    {LinkForm::Mail, "mailto:developer.example.com", false, "missing @"},
    {LinkForm::Mail, "mailto:developer@@example.com", false, "two @"},
    {LinkForm::Mail, "mailto:dev@eloper@example.com", false, "two @ apart"},
    {LinkForm::Mail, "mailto:@example.com", false, "no local part"},
    {LinkForm::Mail, "mailto:developer@", false, "no host"},
    {LinkForm::Mail, "mailto:developer@localhost", false, "host without a dot"},
    {LinkForm::Mail, "mailto:developer@example..com", false, "empty label"},
    {LinkForm::Mail, "mailto:developer@.example.com", false, "leading dot"},
    {LinkForm::Mail, "mailto:developer@example.com.", false, "trailing dot"},
    {LinkForm::Mail, "mailto:developer@example.com/", false, "a path"},
    {LinkForm::Mail, "mailto: developer@example.com", false, "space"},
    {LinkForm::Mail, "mailto:developer@example.com ", false, "trailing space"},
    {LinkForm::Mail, "mailto:deve\"loper@example.com", false, "quote"},
    {LinkForm::Mail, "mailto:deve\\loper@example.com", false, "backslash"},
    {LinkForm::Mail, "developer@example.com", false, "no scheme"},
    {LinkForm::Mail, "https://www.example.com/", false, "other scheme"},
    {LinkForm::Mail, "mailto:", false, "nothing after the scheme"},
    {LinkForm::Mail, "", false, "empty"},

    {LinkForm::FacebookPage, "https://www.facebook.com/example.developer", true},
    {LinkForm::FacebookPage, "https://facebook.com/page", true},
    {LinkForm::FacebookPage, "https://m.facebook.com/Page_Name-1", true},
    {LinkForm::FacebookPage, "https://www.facebook.com/page/", false, "trailing slash"},
    {LinkForm::FacebookPage, "https://www.facebook.com/page?ref=bookmarks", false, "query"},
    {LinkForm::FacebookPage, "https://www.facebook.com/page#about", false, "fragment"},
    {LinkForm::FacebookPage, "http://www.facebook.com/page", false, "other scheme"},
    {LinkForm::FacebookPage, "mailto:page@facebook.com", false, "other scheme"},
    {LinkForm::FacebookPage, "https://www.facebook.com/", false, "no page"},
    {LinkForm::FacebookPage, "https://www.facebook.com", false, "no path"},
    {LinkForm::FacebookPage, "https://www.facebook.com/groups/page", false, "two segments"},
    {LinkForm::FacebookPage, "https://www.facebook.com//page", false, "empty segment"},
    {LinkForm::FacebookPage, "https://www.facebook.com/.", false, "dot segment"},
    {LinkForm::FacebookPage, "https://www.facebook.com/..", false, "dot-dot segment"},
    {LinkForm::FacebookPage, "https://www.facebook.com/my page", false, "space"},
    {LinkForm::FacebookPage, "https://www.example.com/page", false, "not Facebook's host"},
    {LinkForm::FacebookPage, "https://notfacebook.com/page", false, "a host that only ends like it"},
    {LinkForm::FacebookPage, "https://facebook.com.example.org/page", false, "Facebook's host as a prefix"},
    {LinkForm::FacebookPage, "https://www.facebook.com:443/page", false, "port"},
    {LinkForm::FacebookPage, "https://user@www.facebook.com/page", false, "user"},
    {LinkForm::FacebookPage, "https://www.facebook.com/pa\"ge", false, "quote"},

    {LinkForm::SiteHome, "https://www.example.org/", true},
    {LinkForm::SiteHome, "https://example.org/", true},
    {LinkForm::SiteHome, "https://sub-domain.example.co.uk/", true},
    {LinkForm::SiteHome, "https://www.example.org", false, "no path"},
    {LinkForm::SiteHome, "https://www.example.org/index.html", false, "a path"},
    {LinkForm::SiteHome, "https://www.example.org/en/", false, "a longer path"},
    {LinkForm::SiteHome, "https://www.example.org//", false, "two slashes"},
    {LinkForm::SiteHome, "https://www.example.org/?lang=en", false, "query"},
    {LinkForm::SiteHome, "https://www.example.org/#top", false, "fragment"},
    {LinkForm::SiteHome, "http://www.example.org/", false, "other scheme"},
    {LinkForm::SiteHome, "ftp://www.example.org/", false, "other scheme"},
    {LinkForm::SiteHome, "https:///", false, "no host"},
    {LinkForm::SiteHome, "https://localhost/", false, "host without a dot"},
    {LinkForm::SiteHome, "https://www example.org/", false, "space"},
    {LinkForm::SiteHome, "https://www.example.org:8080/", false, "port"},
    {LinkForm::SiteHome, "https://-x.org/", false, "a label that begins with -"},
    {LinkForm::SiteHome, "https://x-.org/", false, "a label that ends with -"},
    {LinkForm::SiteHome, "https://www.-x.org/", false, "an inner label that begins with -"},
    {LinkForm::SiteHome, "https://www.example.org-/", false, "the last label ends with -"},
    {LinkForm::SiteHome, "https://x--y.example.org/", true},
    {LinkForm::Mail, "mailto:developer@x-.example.com", false, "a label of the address's host that ends with -"},
    {LinkForm::FacebookPage, "https://-m.facebook.com/page", false, "a label of Facebook's host that begins with -"},
    {LinkForm::SiteHome, "", false, "empty"},
};

const char* name_of(LinkForm form) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a form is added.
    switch (form) {
    case LinkForm::Mail: return "Mail";
    case LinkForm::FacebookPage: return "FacebookPage";
    case LinkForm::SiteHome: return "SiteHome";
    }
    // Reached by a value that has no case above. It keeps a printable text on every path, which
    // the traces rely on.
    return "?";
}

TEST(LinkRules, GoodAndBadValues) {
    for (const Row& row : rows) {
        // The text stands in quotes because some rows differ from a good one by a trailing space,
        // and two are empty.
        SCOPED_TRACE(std::string(name_of(row.form)) + " \"" + std::string(row.link) + "\" " + row.why);
        // Fails in both directions, for a good text refused and a bad one accepted. EXPECT lets
        // the loop go on, so one wrong row does not hide the rows after it.
        EXPECT_EQ(links::follows(row.form, row.link), row.good);
    }
}

// The rules hold at compile time too, which is where the build settings are checked.
static_assert(links::follows(LinkForm::Mail, "mailto:developer@example.com"));
// A refusal is asserted too, as the line above would also hold for a function that accepts
// everything.
static_assert(!links::follows(LinkForm::FacebookPage, "https://www.facebook.com/page/"));

TEST(LinkRules, EachFormHasARuleInWords) {
    // The forms are listed by hand and nothing walks the enumeration, so a new form must be added
    // here and in name_of.
    for (const LinkForm form : {LinkForm::Mail, LinkForm::FacebookPage, LinkForm::SiteHome}) {
        EXPECT_FALSE(links::rule_of(form).empty()) << name_of(form);
    }
}

} // namespace
} // namespace screens_test
