// The built-in content's start screen as the page draws it (app.js, drawItems), written into the
// built index.html so that the screen shows before the module has loaded. Run by the web build
// under node; prints the title's HTML on the first line and the items' HTML after it. The page
// draws the same screen again once the module has loaded, and the browser test sees that the
// two are the same markup.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/web/bridge.hpp"

namespace {

void escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

/// A name that may break after each '_' (app.js, setName).
void name(std::string& out, std::string_view text) {
    for (const char c : text) {
        escaped(out, std::string_view(&c, 1));
        if (c == '_') out += "<wbr>";
    }
}

void button(std::string& out, const view::ControlView& control, double id) {
    const bool link = control.link();
    const std::string_view kind = control.hold ? "hold" : link ? "link" : "tap";
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", id);
    out += "<li><button type=\"button\" class=\"control ";
    out += kind;
    out += "\" data-id=\"";
    out += number;
    out += '"';
    if (link) out += " role=\"link\"";
    if (control.hold && control.tap.kind == view::Effect::Kind::Nothing && !control.target().empty()) {
        out += " data-hint=\"Hold to open\"";
    }
    out += '>';
    if (control.hold) out += "<span class=\"fill\" aria-hidden=\"true\"></span>";
    out += "<span class=\"label\" dir=\"auto\">";
    name(out, control.label);
    out += "</span><span class=\"what\">";
    escaped(out, view::what_it_does(control));
    if (link) out += "<span aria-hidden=\"true\"> ↗</span>";
    out += "</span></button>";
    if (control.hold) {
        out += "<span class=\"visually-hidden\" role=\"progressbar\" aria-label=\"";
        escaped(out, control.label);
        out += ": held\" aria-valuemin=\"0\" aria-valuemax=\"100\" hidden=\"\"></span>";
    }
    out += "</li>";
}

} // namespace

int main() {
    app::web::Bridge bridge;
    if (!bridge.start("")) {
        std::fputs("first_screen: the built-in content does not start\n", stderr);
        return 1;
    }
    const app::web::PageView page = bridge.page_view();
    std::string out;
    name(out, page.screen.title);
    out += '\n';
    bool open = false;
    for (const view::Item& item : page.screen.items) {
        // The built-in content is made from the catalogue: controls, and nothing else.
        if (item.kind != view::Item::Kind::Control || item.kept || item.depth != 0) {
            std::fputs("first_screen: the start screen has more than controls; the page draws it itself\n", stderr);
            return 1;
        }
        if (!open) out += "<ul class=\"controls\" aria-labelledby=\"title\">";
        open = true;
        button(out, page.screen.controls[item.control], page.ids[item.control]);
    }
    if (open) out += "</ul>";
    out += '\n';
    std::fputs(out.c_str(), stdout);
    return 0;
}
