#pragma once
// One transfer that the Worker runs: an easy handle plus the handler of its bytes and its end.
//
// Thread rules:
// - Configure the easy handle on any thread before Worker::submit(). From then on only the worker
//   thread touches the handle: its callbacks and tasks given to Worker::run().
// - onHeader, onData, onDone and onAbandoned run on the worker thread, one at a time, and must not
//   block on the main thread (the main thread may be waiting for the worker).
// - onData may return Pause to stop the flow (back-pressure of a stream reader); the transfer then
//   stays paused until Worker::resume(), from any thread. curl may deliver held-back data from
//   inside that resume.
// - After Worker::cancel() has been processed no callback runs; one already running finishes.
//   Exactly one of onDone / onAbandoned / nothing (cancelled) ends a submitted transfer.

#include "net/curl/Easy.hpp"
#include "net/curl/Error.hpp"

#include <cstddef>
#include <string_view>

namespace net::curl {

class Transfer {
public:
    static constexpr size_t Pause = CURL_WRITEFUNC_PAUSE;

    Transfer();
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Easy& easy() { return easy_; }

protected:
    friend class Worker;

    // One header line as received, CRLF included; a status line ("HTTP/...") starts each response of
    // a redirect chain. Return false to abort the transfer.
    virtual bool onHeader(std::string_view line);
    // Body bytes. Return data.size() to take them, Pause to be called again with the same bytes after
    // resume(), anything else aborts the transfer (CURLE_WRITE_ERROR).
    virtual size_t onData(std::string_view data) = 0;
    // The transfer ended: error.code is CURLE_OK when the whole response arrived, whatever its status.
    virtual void onDone(const Error& error) = 0;
    // The worker stopped (process exit) while the transfer ran.
    virtual void onAbandoned() {}
    // Whether curl checks a limit of this transfer only when it is called, without announcing it as
    // a timer (libcurl's FTP server response time-out): the worker then looks in once a second.
    virtual bool needsLookIns() const { return false; }

    // The error of an ended transfer, with the text curl wrote into the handle's error buffer.
    Error errorFor(CURLcode code) const { return Error::fromCode(code, errorBuffer_); }

private:
    static size_t writeCallback(char* data, size_t size, size_t count, void* self);
    static size_t headerCallback(char* data, size_t size, size_t count, void* self);

    Easy easy_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

} // namespace net::curl
