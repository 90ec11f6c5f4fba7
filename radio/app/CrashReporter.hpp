#pragma once
// Crash reports of our own. On a fatal signal the handler writes a short report (signal, thread,
// backtrace) into the caches folder with async-signal-safe calls only, then lets the signal take
// the process down as it would have. At the next launch the report is logged and, where a crash
// host is set, uploaded once over HTTPS and deleted. The reporter's key goes only into the upload's
// header; it is never logged.

#include "net/HttpClient.hpp"

#include <functional>
#include <memory>
#include <string>

class CrashReporter {
public:
    // The report's name in the caches folder.
    static constexpr const char* ReportFileName = "crash-report.txt";
    static constexpr double UploadTimeout = 30;

    // Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, writing into folder.
    // Main thread, once at launch; a second call only changes the folder.
    static void install(const std::string& folder);
    static std::string reportPath(const std::string& folder);

    // A report left by an earlier run: logged; with an https crashHost, posted to
    // crashHost + "/crash" with the key as header "X-Crash-Key" and removed once the host took it
    // (kept for the next launch otherwise). done(true) when a report was taken, on the main loop.
    static void processPendingReport(const std::string& folder, const std::string& crashHost,
                                     const std::string& key, std::function<void(bool)> done = {},
                                     std::shared_ptr<net::HttpClient> client = {});
};
