/*
 * Writes a crash report from inside a fatal-signal handler, and uploads it at a later launch.
 * install fills two fixed path buffers ahead of time, warms up backtrace, sets an alternate stack
 * and registers onFatalSignal. The handler writes into the partial path and then renames it to the
 * report path, so a report file that exists is complete. processPendingReport reads that file at
 * the next launch and posts it to the crash host over HTTPS. It deletes the file only on success
 * and hands the outcome to done on the main loop.
 */
#include "radio/app/CrashReporter.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Url.hpp"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Each of these gets onFatalSignal; every other signal keeps its own handling.
constexpr std::array FatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Frames kept in a report: enough to see where it happened and how the loop got there.
constexpr int MaxFrames = 64;
// Room for the handler on a thread whose own stack overflowed.
constexpr std::size_t AltStackSize = 64 * 1024;

// Paths are prepared before any crash: the handler must not allocate.
char reportPath[4096];
// The ".part" file the handler writes first; the rename over reportPath happens only after the
// whole report has been written and synced.
char partialPath[4096];

// Loops because write may accept only part of the text; a zero or failing write just stops, since
// a handler has nowhere to report an error.
void writeText(int fd, const char* text) {
    const std::size_t length = std::strlen(text);
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, text + written, length - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

// Builds the digits right to left in a stack buffer without any formatting library: for -42 the
// loop writes '2', then '4', then the sign, giving "-42".
void writeNumber(int fd, long value) {
    char digits[24];
    char* end = digits + sizeof digits - 1;
    *end = '\0';
    char* p = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the most negative long, whose positive value
    // does not fit in a long.
    unsigned long magnitude =
        negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && p > digits + 1);
    if (negative) *--p = '-';
    writeText(fd, p);
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Runs on the alternate stack; if the report cannot be opened, the signal is still raised again so
// the process ends.
void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int fd = ::open(partialPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "Crash report\nsignal: ");
        writeText(fd, signalName(signal));
        writeText(fd, " (");
        writeNumber(fd, signal);
        writeText(fd, ")\ncode: ");
        writeNumber(fd, info ? info->si_code : 0);
        writeText(fd, "\nprocess: ");
        writeNumber(fd, static_cast<long>(::getpid()));
        writeText(fd, "\nthread: ");
        writeNumber(fd, static_cast<long>(::syscall(SYS_gettid)));
        writeText(fd, "\nbacktrace:\n");
        void* frames[MaxFrames];
        const int count = ::backtrace(frames, MaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
        ::rename(partialPath, reportPath);
    }
    // SA_RESETHAND restored the default action: raising again ends the process as the signal would.
    ::raise(signal);
}

} // namespace

std::string CrashReporter::reportPath(const std::string& folder) {
    return platform::joinPath(folder, ReportFileName);
}

void CrashReporter::install(const std::string& folder) {
    const std::string path = reportPath(folder);
    const std::string partial = path + ".part";
    // partial is the longer of the two paths, so this check also ensures path fits; the copies
    // below include the terminator.
    if (partial.size() >= sizeof partialPath) {
        platform::log("Crash reporter: folder path too long, crash reports are off");
        return;
    }
    platform::ensureFolder(folder);
    // The buffers are rewritten before the installed check, so a second call points later reports
    // at the new folder.
    std::memcpy(::reportPath, path.c_str(), path.size() + 1);
    std::memcpy(::partialPath, partial.c_str(), partial.size() + 1);

    static bool installed = false;
    if (installed) return;
    installed = true;
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    static std::array<char, AltStackSize> altStack;
    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_SIGINFO supplies si_code, SA_RESETHAND restores the default action for the raise, and
    // SA_ONSTACK switches to the alternate stack.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : FatalSignals)
        ::sigaction(signal, &action, nullptr);
}

void CrashReporter::processPendingReport(const std::string& folder, const std::string& crashHost,
                                         const std::string& key, std::function<void(bool)> done,
                                         std::shared_ptr<net::HttpClient> client) {
    const std::string path = reportPath(folder);
    // done always runs through a post to the main loop, the early returns included, so it is never
    // called inside processPendingReport.
    auto finish = [done](bool taken) {
        if (done) platform::RunLoop::main().post([done, taken] { done(taken); });
    };
    auto report = platform::readFile(path);
    if (!report) return finish(false);
    platform::logf("Crash reporter: the previous run crashed (report of %zu bytes in %s)", report->size(),
                   path.c_str());
    // With no crash host, the report stays on disk for a later launch that has one.
    if (crashHost.empty()) return finish(false);
    auto host = platform::Url::parse(crashHost);
    if (!host || host->scheme != "https") {
        platform::log("Crash reporter: the crash host is not an https address; the report stays local");
        return finish(false);
    }
    if (!client) client = std::make_shared<net::HttpClient>();
    net::HttpRequest request{.url = platform::resolveUrl(crashHost, "/crash"),
                             .timeout = UploadTimeout,
                             .headers = {{"Content-Type", "text/plain"}},
                             .body = std::move(*report)};
    if (!key.empty()) request.headers.emplace_back("X-Crash-Key", key);
    // The client is kept by the completion until the upload ends.
    client->get(std::move(request), [path, finish, client](const net::HttpResponse& response) {
        // Only a successful response removes the file; any error leaves it for the next launch.
        if (response.ok()) {
            platform::removeFile(path);
            platform::log("Crash reporter: report sent");
        } else {
            platform::log("Crash reporter: report not sent (" + response.error +
                          "); kept for the next launch");
        }
        finish(response.ok());
    });
}
