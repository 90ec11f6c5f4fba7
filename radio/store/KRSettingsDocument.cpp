#include "radio/store/KRSettingsDocument.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"

#include <charconv>
#include <cmath>
#include <string>

KRSettingsDocument::KRSettingsDocument() = default;
KRSettingsDocument::~KRSettingsDocument() = default;

void KRSettingsDocument::fetch(Parser parse, Completion completion) {
    // One client per reader, made with the web host of the first fetch: its destructor cancels what
    // still runs, so a reader that goes away hears nothing more.
    if (!client_)
        client_ =
            std::make_shared<net::HttpClient>(platform::Settings::shared().get(platform::setting::WebHost));
    net::HttpRequest request;
    request.url = std::string(Path);
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    client_->get(std::move(request), [parse = std::move(parse),
                                      completion = std::move(completion)](const net::HttpResponse& response) {
        if (!completion) return;
        // Each reader goes on without the document (no upload login, no ads settings): the cause is
        // told here, once. The client has logged a 2xx status other than 200.
        if (!response.ok()) platform::logf("Settings document could not be read: %s", response.error.c_str());
        if (!response.hasData() || !parse) {
            completion(std::nullopt);
            return;
        }
        completion(parse(response.body));
    });
}

KRSettingsDocument::Result KRSettingsDocument::parse(std::string_view bytes, std::string_view element,
                                                     const ElementReader& read) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        platform::logf("Error: %s at offset %td", result.description(), result.offset);
        return std::nullopt;
    }
    const pugi::xml_node root = document.document_element();
    if (!root) {
        platform::log("Error: settings document has no root element");
        return std::nullopt;
    }
    const pugi::xml_node own = root.child(std::string(element).c_str());
    if (!own || !read) return platform::Dictionary{};
    return read(own);
}

std::optional<std::string> KRSettingsDocument::childText(const pugi::xml_node& parent,
                                                         std::string_view name) {
    const pugi::xml_node child = parent.child(std::string(name).c_str());
    if (!child) return std::nullopt;
    return std::string(child.child_value());
}

double KRSettingsDocument::number(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    // from_chars takes no '+', which the document may write.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-') ++at;
    double value = 0;
    const std::errc error =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general).ec;
    if (error == std::errc::result_out_of_range) {
        // Beyond what a double holds: a negative exponent makes it 0, else it lies past every bound
        // in the direction of its sign, where bounded() catches it.
        const auto exponent = text.find_first_of("eE", at);
        if (exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-')
            return 0;
        return text[at] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    // "inf" and "nan" are words, not numbers of the document.
    if (error != std::errc{} || !std::isfinite(value)) return 0;
    return value;
}

double KRSettingsDocument::bounded(std::string_view name, double value, double lower, double upper) {
    if (value >= lower && value <= upper) return value;
    const double used = std::isnan(value) || value < lower ? lower : upper;
    platform::logf("Settings: %.*s %g is outside %g..%g; using %g", static_cast<int>(name.size()),
                   name.data(), value, lower, upper, used);
    return used;
}
