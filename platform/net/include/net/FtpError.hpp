#pragma once
// Why an FTP request failed: an FTP reply code (4xx, 5xx) or one of the client's own codes (9xx),
// the text that the listener may be shown for that code, and curl's detail for the log. No part of
// it ever carries the login.

#include <curl/curl.h>
#include <string>

namespace net {

struct FtpError {
    // The client's own codes, beside the FTP reply codes.
    static constexpr int HostnameMissing = 901;
    static constexpr int CannotOpenStream = 902;
    static constexpr int CannotWrite = 903;
    static constexpr int CannotRead = 904;
    static constexpr int DataMissing = 905;
    static constexpr int TimedOut = 909;
    // An FTP failure without a reply code of its own.
    static constexpr int Unknown = 554;

    int code = 0;
    std::string message; // messageFor(code)
    std::string detail;  // curl's or the client's own words; for the log

    static FtpError withCode(int code, std::string detail = {});
    // A failed transfer: curl's code and the last FTP reply code the server sent (0: none).
    static FtpError fromCurl(CURLcode code, long replyCode, std::string detail);
    // The fixed text for a code; "FTP Error: <code>" for codes without one.
    static std::string messageFor(int code);
    // "<message> (<code>: <detail>)" for the log.
    std::string description() const;
};

} // namespace net
