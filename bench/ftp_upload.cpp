// Uploads one file with the client's FTP layer, as a process of its own, so that it can be timed
// beside `curl -T` of the same file (see speakup_vs_curl.sh).
//   FTP_USER=u FTP_PASSWORD=p bench_ftp_upload FILE ftp://127.0.0.1:PORT REMOTE-NAME
// The login comes from the environment, never from the command line.

#include "net/FtpClient.hpp"
#include "platform/RunLoop.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

class Quit : public net::FtpClientDelegate {
public:
    void didCompleteUploadRequest(const net::FtpUploadRequest&) override {
        code = 0;
        platform::RunLoop::main().quit();
    }
    void didFailRequest(const net::FtpUploadRequest&, const net::FtpError& error) override {
        std::fprintf(stderr, "bench_ftp_upload: %s\n", error.description().c_str());
        platform::RunLoop::main().quit();
    }
    int code = 1;
};

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: FTP_USER=u FTP_PASSWORD=p bench_ftp_upload FILE FTP-URL REMOTE-NAME\n");
        return 2;
    }
    net::FtpClient client({argv[2], environment("FTP_USER"), environment("FTP_PASSWORD")});
    Quit quit;
    client.setDelegate(&quit);
    client.addRequestForUploadingFile(argv[1], argv[3]);
    client.startProcessingRequests();
    platform::RunLoop::main().run();
    return quit.code;
}
