#pragma once
// The broadcaster's settings document ("about", "upload", "ads" under one root): the fetch and the
// parse rules that its three readers share. Each reader owns one KRSettingsDocument, names its own
// element and turns that element into its dictionary; the readers share nothing else.
//
// Thread rules: fetch() and the destructor on the main thread; the completion runs on the main
// loop, never inline. parse() and the value helpers are pure and may run on any thread.
// Neither the document's text nor a reader's dictionary is ever logged (the "upload" element holds
// the FTP password).

#include "platform/Value.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace net {
class HttpClient;
}

class KRSettingsDocument {
public:
    // The document's address below the broadcaster's web host (the "web host" setting).
    static constexpr std::string_view Path = "kzo/onairXML/SkoraApp_settings.xml";

    // nullopt stands for "no result": a failed fetch, a status other than 200, or bytes that are no
    // well-formed XML. A document without the reader's element gives an empty dictionary.
    using Result = std::optional<platform::Dictionary>;
    using Parser = std::function<Result(std::string_view bytes)>;
    using Completion = std::function<void(Result)>;
    // Builds a reader's dictionary from its element (which exists).
    using ElementReader = std::function<platform::Dictionary(const pugi::xml_node& element)>;

    KRSettingsDocument();
    // A fetch still running is cancelled: its completion is not called.
    ~KRSettingsDocument();
    KRSettingsDocument(const KRSettingsDocument&) = delete;
    KRSettingsDocument& operator=(const KRSettingsDocument&) = delete;

    // One GET of the document, ignoring any cached copy, no retry. On status 200 the bytes go
    // through parse and its result to the completion; any other outcome gives nullopt (another 2xx
    // status is logged "HTTP Code = %d" by the HTTP client). The completion runs exactly once.
    void fetch(Parser parse, Completion completion);

    // Parses bytes and hands the root's first child element named element to read. Malformed XML
    // logs "Error: %s" with the parser's message (never the document) and gives nullopt.
    static Result parse(std::string_view bytes, std::string_view element, const ElementReader& read);

    // The text of parent's first child element named name; nullopt when there is no such child.
    // An element without content gives the empty text.
    static std::optional<std::string> childText(const pugi::xml_node& parent, std::string_view name);

    // A number as the document writes it: leading blanks skipped, reading stops at the first
    // character that cannot continue the number, no leading number gives 0. Decimal point only,
    // whatever the process locale; the words "inf" and "nan" read as 0, and a number too large for a
    // double as +-infinity (bounded() then takes the bound).
    static double number(std::string_view text);

    // value kept within lower..upper; a value outside is logged with name and the bound used.
    static double bounded(std::string_view name, double value, double lower, double upper);

private:
    std::shared_ptr<net::HttpClient> client_;
};
