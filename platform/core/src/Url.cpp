/*
 * Parses, rebuilds and resolves addresses, and escapes and unescapes their parts. Url::parse
 * splits a text into scheme, authority (user info, host, port), path, query and fragment, and
 * toString and withoutQuery join them again through authorityOf. The escape helpers differ only in
 * which bytes they keep; they write every other byte as %XX in upper-case hex, and unescapePercent
 * reverses that. The loggable functions strip queries and user info from addresses before they
 * reach the log.
 */
#include "platform/Url.hpp"

#include "platform/Log.hpp"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

bool isAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isUnreserved(unsigned char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(unsigned char c) {
    return std::string_view("!$&'()*+,;=").find(char(c)) != std::string_view::npos;
}

// RFC 3986: an IP literal in brackets, or a name of unreserved characters, sub-delims and
// %-escapes; bytes from 0x80 on are taken as an internationalised name. A ':' outside brackets
// belongs to no host, so a text that leaves one there is no address.
bool isHost(std::string_view host) {
    const bool literal = host.starts_with('[');
    // A literal needs at least one character between its brackets: "[]" is refused and "[::1]" is
    // kept.
    if (literal && (host.size() < 3 || !host.ends_with(']'))) return false;
    const std::string_view inner = literal ? host.substr(1, host.size() - 2) : host;
    for (const char ch : inner) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isUnreserved(c) && !isSubDelim(c) && c != '%' && c < 0x80 && !(literal && c == ':'))
            return false;
    }
    // An empty host passes both checks. A '%' without two hex digits after it, as in "a%zz", fails
    // here.
    return unescapePercent(inner).has_value();
}

// Digits only: no sign, no space, up to 65535.
std::optional<int> portNumber(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (!isDigit(static_cast<unsigned char>(c))) return std::nullopt;
        // The limit is checked after each digit, so a long run of digits stops before int can
        // overflow. An empty text gives 0.
        value = value * 10 + (c - '0');
        if (value > 65535) return std::nullopt;
    }
    return value;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

template <typename Keep> std::string escape(std::string_view text, Keep keep) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) becomes %20 and '/' becomes %2F.
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Case-insensitive (ASCII) ascending; keys that differ only in case keep a fixed order.
bool keyBefore(std::string_view a, std::string_view b) {
    // Both directions are compared with case folded. Only when neither is less do the plain bytes
    // decide, so "B" sorts before "b", and both sort before "c".
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return lower(x) < lower(y); });
    if (less || greater) return less;
    return a < b;
}

std::optional<std::string> queryText(const Value& value) {
    // Bools become 1 and 0. Any value that is not a bool, string or number gives nothing.
    if (value.isBool()) return std::string(*value.asBool() ? "1" : "0");
    if (value.isString() || value.isNumber()) return value.asString();
    return std::nullopt;
}

std::string authorityOf(const Url& url, bool withUserInfo) {
    std::string out = url.scheme + ":";
    if (!url.hasAuthority) return out;
    out += "//";
    if (withUserInfo && !url.userInfo.empty()) out += url.userInfo + "@";
    out += url.host;
    if (url.port >= 0) out += ":" + std::to_string(url.port);
    return out;
}

} // namespace

std::string escapeQueryComponent(std::string_view text) {
    return escape(text, [](unsigned char c) {
        // Unlike escapeUnreserved, this keeps '*' and escapes '~'. A space becomes %20, never '+'.
        return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '*';
    });
}

std::string escapeUnreserved(std::string_view text) {
    return escape(text, isUnreserved);
}

std::string escapePathSegment(std::string_view text) {
    return escape(text,
                  [](unsigned char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; });
}

std::string fileUrlForPath(std::string_view absolutePath) {
    std::string out = "file://";
    size_t start = 0;
    while (start < absolutePath.size()) {
        size_t slash = absolutePath.find('/', start);
        if (slash == std::string_view::npos) slash = absolutePath.size();
        if (slash > start) out += escapePathSegment(absolutePath.substr(start, slash - start));
        if (slash < absolutePath.size()) out += '/';
        start = slash + 1;
    }
    return out;
}

std::optional<std::string> pathForFileUrl(std::string_view address) {
    // A plain absolute path is returned as it is, without unescaping.
    if (address.starts_with('/')) return std::string(address);
    auto url = Url::parse(address);
    // Only a file address with no host, or with the host localhost, names a local path.
    if (!url || url->scheme != "file" || !(url->host.empty() || url->host == "localhost"))
        return std::nullopt;
    auto path = unescapePercent(url->path);
    if (!path || !path->starts_with('/')) return std::nullopt;
    return path;
}

std::optional<std::string> unescapePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters. For "%4", of size 2, i + 2 is 2, so the text is
        // refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high << 4 | low);
        i += 2;
    }
    return out;
}

std::string buildQuery(const Dictionary& params) {
    std::vector<std::pair<std::string_view, std::string>> pairs;
    pairs.reserve(params.size());
    for (const auto& [key, value] : params) {
        // Null values are left out with no log line. Other values that queryText cannot turn into
        // text are logged and left out.
        if (value.isNull()) continue;
        auto text = queryText(value);
        if (!text) {
            logf("Query parameter \"%s\" left out: not text, number or bool", key.c_str());
            continue;
        }
        pairs.emplace_back(key, std::move(*text));
    }
    // Sorting by keyBefore makes the order of the output depend on the keys alone.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return keyBefore(a.first, b.first); });
    std::string out;
    for (const auto& [key, text] : pairs) {
        if (!out.empty()) out += '&';
        out += escapeQueryComponent(key);
        out += '=';
        out += escapeQueryComponent(text);
    }
    return out;
}

std::optional<Url> Url::parse(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Any space, control byte or DEL anywhere refuses the whole text, so an address with
        // surrounding whitespace does not parse.
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    }
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    Url url;
    for (const char c : text.substr(0, colon)) {
        if (!isAlpha(static_cast<unsigned char>(c)) && !isDigit(static_cast<unsigned char>(c)) && c != '+' &&
            c != '-' && c != '.')
            return std::nullopt;
        // The scheme is stored in lower case, and the host is stored as written.
        url.scheme += lower(c);
    }
    std::string_view rest = text.substr(colon + 1);

    // The fragment is cut off first, so a '?' after the '#' stays in the fragment: "a:b#c?d" has
    // no query.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.hasFragment = true;
        url.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        url.hasQuery = true;
        url.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        url.hasAuthority = true;
        rest.remove_prefix(2);
        // The authority ends at the first '/' after "//". If there is none, the path is empty.
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last '@' ends the user info, so "u@v@h" has user info "u@v" and host "h".
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
            url.userInfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        // The port follows the last ':' that is not inside an IPv6 literal.
        const size_t bracket = authority.rfind(']');
        const size_t portColon = authority.rfind(':');
        if (portColon != std::string_view::npos &&
            (bracket == std::string_view::npos || portColon > bracket)) {
            const std::string_view port = authority.substr(portColon + 1);
            authority = authority.substr(0, portColon);
            if (!port.empty()) {
                const auto value = portNumber(port);
                if (!value) return std::nullopt;
                url.port = *value;
            }
        }
        if (!isHost(authority)) return std::nullopt;
        url.host = authority;
    }
    url.path = rest;
    return url;
}

std::string Url::toString() const {
    std::string out = authorityOf(*this, true) + path;
    if (hasQuery) out += "?" + query;
    if (hasFragment) out += "#" + fragment;
    return out;
}

std::string Url::withoutQuery() const {
    return authorityOf(*this, false) + path;
}

std::string loggableAddress(std::string_view address) {
    if (auto url = Url::parse(address)) return url->withoutQuery();
    return loggableText(address);
}

std::string addressWithoutPassword(std::string_view address) {
    auto url = Url::parse(address);
    if (!url || url->userInfo.find(':') == std::string::npos) return std::string(address);
    url->userInfo.erase(url->userInfo.find(':'));
    return url->toString();
}

std::string loggableText(std::string_view text) {
    auto endsWord = [](char c) { return c == ' ' || c == '"' || c == '\'' || c == '\n' || c == '\t'; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The '?' and everything up to the next space, quote, tab or newline are dropped.
        if (text[i] == '?') { // a query, to the end of the word
            while (i + 1 < text.size() && !endsWord(text[i + 1]))
                ++i;
            continue;
        }
        out += text[i];
        if (text.compare(i, 3, "://") != 0) continue;
        out += "//";
        i += 2;
        // The authority runs to the path, query or fragment; a user part ends at its last '@'.
        size_t end = i + 1;
        while (end < text.size() && !endsWord(text[end]) && text[end] != '/' && text[end] != '?' &&
               text[end] != '#')
            ++end;
        const size_t at = text.substr(i + 1, end - i - 1).rfind('@');
        if (at != std::string_view::npos) i += at + 1;
    }
    return out;
}

std::string Url::lastPathComponent() const {
    std::string_view p(path);
    // Trailing slashes are dropped but a lone "/" is kept: "/a/b/" gives "b", "/" gives "/", and
    // an empty path gives an empty text.
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    if (p == "/") return "/";
    const size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string Url::pathExtension() const {
    const std::string last = lastPathComponent();
    const size_t dot = last.rfind('.');
    // A leading dot, as in ".profile", is no extension. "a.TAR.GZ" gives "gz", and "a." gives an
    // empty text.
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = last.substr(dot + 1);
    for (char& c : extension)
        c = lower(c);
    return extension;
}

std::string resolveUrl(std::string_view base, std::string_view relative) {
    // A relative text that parses on its own is already absolute, so it is returned unchanged.
    if (Url::parse(relative)) return std::string(relative);
    const auto parsed = Url::parse(base);
    if (!parsed) {
        logf("Cannot resolve \"%s\": the base address is not valid", loggableText(relative).c_str());
        return std::string(relative);
    }
    Url url = *parsed;
    url.hasQuery = url.hasFragment = false;
    url.query.clear();
    url.fragment.clear();
    if (relative.starts_with("//")) return url.scheme + ":" + std::string(relative);
    if (relative.starts_with("/")) {
        url.path.clear();
        return url.toString() + std::string(relative);
    }
    if (url.path.empty() || url.path.back() != '/') url.path += '/';
    return url.toString() + std::string(relative);
}

} // namespace platform
