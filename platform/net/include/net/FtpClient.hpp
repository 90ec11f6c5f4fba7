#pragma once
// Uploads files by FTP, one request at a time in the order queued, on the shared curl worker.
// Passive mode; explicit TLS (AUTH TLS) whenever the server offers it, with the certificate
// verified, else plain FTP, which is what the broadcaster's server speaks ("try TLS, fall back").
// The login goes to curl apart from the address, so no address or error text ever carries it.
//
// Thread rules: make, use and destroy the client on the main thread. Every report reaches the
// delegate on the main loop, never inline. After cancelAllRequests() or the destructor nothing more
// is reported for the requests dropped. The delegate must outlive the client (its owner usually is
// the delegate); it may call any operation of the client from inside a report.

#include "net/FtpError.hpp"

#include <memory>
#include <string>

namespace net {

struct FtpLogin {
    // "host", "host:port", "ftp://host[:port][/folder]" or "ftps://..." (TLS from the first byte).
    std::string server;
    std::string user; // empty: anonymous
    std::string password;
};

struct FtpOptions {
    double connectTimeout = 15; // seconds to reach the server
    // Seconds the server may take to answer a command (the login, STOR, the final reply).
    double responseTimeout = 30;
    // A transfer that moves fewer than one byte per second for this long fails: a stalled peer.
    double stallTimeout = 30;
    // Certificate file to trust in place of the system's (a private server, tests).
    std::string caFile;
};

struct FtpUploadRequest {
    std::string identifier;
    std::string localPath;
    // Below the login's home folder; segments joined by '/', each escaped on the way to curl.
    std::string remotePath;
};

class FtpClientDelegate {
public:
    virtual ~FtpClientDelegate() = default;
    virtual void didStartRequest(const FtpUploadRequest&) {}
    // fraction of the file sent, 0..1; the last report of a completed upload is 1.
    virtual void didCompletePercent(float, const FtpUploadRequest&) {}
    virtual void didCompleteUploadRequest(const FtpUploadRequest&) {}
    virtual void didFailRequest(const FtpUploadRequest&, const FtpError&) {}
};

class FtpClient {
public:
    explicit FtpClient(FtpLogin login, FtpOptions options = {});
    // Cancels every request.
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setDelegate(FtpClientDelegate* delegate);
    const FtpLogin& login() const;

    // Queues an upload and returns its identifier: the one given, or a fresh UUID when empty.
    std::string addRequestForUploadingFile(const std::string& localPath, const std::string& remotePath,
                                           const std::string& identifier = {});
    // Runs the queue until it is empty; requests queued later run too.
    void startProcessingRequests();
    // Drops every queued request and stops the running one; none of them reports again.
    void cancelAllRequests();
    // Drops the request with that identifier, queued or running; it reports nothing more.
    void cancelRequest(const std::string& identifier);
    size_t requestCount() const; // queued and running

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace net
