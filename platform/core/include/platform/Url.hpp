#pragma once
// Escaping, query strings and addresses.

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The client's own query strings: key=value joined by "&", sorted by key case-insensitively
// (ascending), keys and values UTF-8 percent-escaped with :/?&=;+!@#$()~' escaped as well (only
// ALPHA DIGIT - . _ * stay as they are); numbers in decimal, bools as 1 and 0. Null values are left
// out, and so (logged) are values of other kinds.
std::string buildQuery(const Dictionary& params);
std::string escapeQueryComponent(std::string_view text);
// RFC 3986: everything but ALPHA DIGIT - . _ ~ escaped.
std::string escapeUnreserved(std::string_view text);
// One path segment: unreserved plus the sub-delims and ':' '@' kept; '/' escaped.
std::string escapePathSegment(std::string_view text);
// Fails on a '%' not followed by two hex digits. '+' stays '+'.
std::optional<std::string> unescapePercent(std::string_view text);
// The local file address of an absolute path ("file:///a%20b/c.mp3"), each segment escaped.
std::string fileUrlForPath(std::string_view absolutePath);
// The path a local address names: an absolute path as it stands, or a file: address of this machine
// (no host or "localhost"), unescaped. Nothing for any other address.
std::optional<std::string> pathForFileUrl(std::string_view address);

struct Url {
    std::string scheme;   // lower case
    std::string userInfo; // "user:password" as written; never in withoutQuery()
    std::string host;     // as written (case kept)
    int port = -1;        // -1: none written
    std::string path;     // starts with '/' when a host is present, may be empty
    std::string query;    // without '?'
    std::string fragment;
    bool hasQuery = false;
    bool hasFragment = false;
    bool hasAuthority = false; // "//" written after the scheme (file:///x has one with an empty host)

    // Needs a scheme; refuses spaces, control characters, a port that is not digits up to 65535, and a
    // host that is neither a name (unreserved, sub-delims, %-escapes) nor a bracketed IP literal.
    static std::optional<Url> parse(std::string_view text);
    std::string toString() const;
    std::string withoutQuery() const; // scheme://host:port/path, for logs and error texts
    std::string lastPathComponent() const;
    std::string pathExtension() const; // lower case, without the dot
};

// The one form in which an address reaches a log line or an error text: without its user name,
// password, query and fragment (scheme://host:port/path). Text that does not parse as an address
// gets the same treatment as loggableText.
std::string loggableAddress(std::string_view address);
// The address as it may be kept on disk: without the password of its user part (the user name
// stays). An address without one, or text that does not parse, is returned as it is.
std::string addressWithoutPassword(std::string_view address);
// Free text (a library's message) with every address in it stripped the same way: "user:pass@"
// after a "://" and everything from a "?" to the next blank or quote are left out.
std::string loggableText(std::string_view text);

// Resolves a relative address against a base: "services/x" keeps the base's path (the base is
// treated as a folder), "/services/x" replaces it; an absolute address is returned unchanged.
std::string resolveUrl(std::string_view base, std::string_view relative);

} // namespace platform
