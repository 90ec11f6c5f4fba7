/*
 * Serialises the app settings as an XML document with pugixml. The document has a UTF-8
 * declaration and a "settings" root holding three sections: "about" with its text and contact
 * rows, "upload" with the FTP login, and "ads" with fixed values. Only the homepage link and the
 * upload login come from the arguments, and the document is built fresh on each call.
 */
#include "demo/SettingsDocument.hpp"

#include <pugixml.hpp>
#include <sstream>

namespace demo {

namespace {

void addText(pugi::xml_node parent, const char* name, const std::string& text) {
    // The text is copied from the string into the node.
    parent.append_child(name).text() = text.c_str();
}

void addContact(pugi::xml_node list, const char* type, const std::string& title, const std::string& value) {
    auto row = list.append_child("SocialMedia");
    row.append_attribute("type") = type;
    addText(row, "Title", title);
    addText(row, "Value", value);
}

} // namespace

std::string settingsDocument(const DemoLinks& links, const UploadLogin& upload) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    auto root = document.append_child("settings");

    auto about = root.append_child("about");
    addText(about, "Text",
            "Skora er en lokal radio med fire kanaler: nyheter, musikk og samtaler hele døgnet. "
            "Send oss en hilsen, et bilde eller et lydopptak med Speak Up!");
    auto contacts = about.append_child("SocialMediaList");
    addContact(contacts, "Homepage", "skora.example", links.page("about", "skora"));
    addContact(contacts, "E-mail", "Studio", "studio@skora.example");
    addContact(contacts, "Phone", "Studio", "+47 22 00 00 00");
    addContact(contacts, "Twitter", "Twitter", "@skoraradio");

    auto login = root.append_child("upload");
    addText(login, "server", "ftp://" + upload.host + ":" + std::to_string(upload.port));
    addText(login, "user", upload.user);
    addText(login, "password", upload.password);

    auto ads = root.append_child("ads");
    addText(ads, "AdIntervalBetween", "120");
    addText(ads, "AdIntervalAfterAction", "5");
    addText(ads, "DFPAdUnitId", "/6499/skora-demo/app");
    addText(ads, "DFPAdType", "Banner");
    addText(ads, "TimeBeforeFirstAd", "30");
    addText(ads, "TimeAfterAction", "10");

    std::ostringstream out;
    // Indented by two spaces, written as UTF-8 with the declaration added above.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace demo
