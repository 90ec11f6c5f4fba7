/*
 * Turns FTP reply codes and libcurl results into FtpError values, each with a fixed message for
 * its code. withCode pairs that message with a free-form detail, and fromCurl chooses the code
 * before calling withCode.
 */
#include "net/FtpError.hpp"

namespace net {

// Codes without an entry get a generic text; for example, 421 gives "FTP Error: 421".
std::string FtpError::messageFor(int code) {
    switch (code) {
    case 425:
        return "Server can't open data connection.";
    case 426:
        return "Server aborted transfer.";
    case 450:
        return "Resource is busy.";
    case 530:
        return "Not logged in.";
    case 550:
        return "File or directory not available or directory already exists.";
    case 552:
        return "Server allocation exceeded!";
    case 553:
        return "Illegal file name.";
    case 554:
        return "Unknown FTP error!";
    case 901:
        return "Hostname is nil.";
    case 902:
        return "Unable to open stream.";
    case 903:
        return "Unable to write to open stream.";
    case 904:
        return "Unable to read from open stream.";
    case 905:
        return "Data is nil.";
    case 907:
        return "File already exists!";
    case 908:
        return "Can't overwrite directory!";
    case 909:
        return "Stream timed out with no response from server.";
    case 910:
        return "Can't delete file or directory.";
    case 911:
        return "Delegate missing dataAvailable:forRequest:";
    default:
        return "FTP Error: " + std::to_string(code);
    }
}

FtpError FtpError::withCode(int code, std::string detail) {
    return FtpError{code, messageFor(code), std::move(detail)};
}

FtpError FtpError::fromCurl(CURLcode code, long replyCode, std::string detail) {
    // A reply code is used only if it is a 4xx or 5xx error. Anything else, such as 0 when no
    // reply arrived, is ignored.
    const bool replied = replyCode >= 400 && replyCode <= 599;
    int ftpCode = Unknown;
    // Each curl result maps to one code; several data-connection and connection-level failures
    // collapse into 425 or CannotOpenStream.
    switch (code) {
    case CURLE_LOGIN_DENIED:
        ftpCode = 530;
        break;
    case CURLE_REMOTE_DISK_FULL:
        ftpCode = 552;
        break;
    case CURLE_REMOTE_FILE_EXISTS:
        ftpCode = 907;
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        // Example: a 553 reply keeps 553, while no usable reply falls back to 550.
        ftpCode = replied ? static_cast<int>(replyCode) : 550;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        ftpCode = TimedOut;
        break;
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        ftpCode = 425;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        ftpCode = CannotWrite;
        break;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        ftpCode = CannotRead;
        break;
    case CURLE_READ_ERROR:
        ftpCode = DataMissing;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        ftpCode = CannotOpenStream;
        break;
    default:
        // Unlisted results take the server's error reply when there is one, else Unknown.
        ftpCode = replied ? static_cast<int>(replyCode) : Unknown;
        break;
    }
    // The server's refusal of a transfer names the reason better than curl's summary of it.
    if ((code == CURLE_UPLOAD_FAILED || code == CURLE_QUOTE_ERROR) && replied)
        ftpCode = static_cast<int>(replyCode);
    return withCode(ftpCode, std::move(detail));
}

std::string FtpError::description() const {
    // Example: code 530 with detail "bad password" reads "Not logged in. (530: bad password)"; an
    // empty detail leaves just "(530)".
    return message + " (" + std::to_string(code) + (detail.empty() ? "" : ": " + detail) + ")";
}

} // namespace net
