#pragma once
// The one thread that drives every curl transfer of the process through a multi handle.
//
// Thread rules:
// - submit, cancel, resume and run may be called from any thread, including the worker itself
//   (from a callback); they queue a command and wake the worker with curl_multi_wakeup, never block.
// - Commands run on the worker in the order they were queued, so a cancel queued after a submit
//   always finds its transfer.
// - Transfer callbacks run on the worker thread (see Transfer.hpp). Results reach the main thread
//   only through platform::post; the worker never waits for the main thread.
// - stop() (and the destructor) ends the thread and calls onAbandoned on every transfer still
//   running; a transfer submitted afterwards is abandoned at once, on the caller's thread.

#include "net/curl/Transfer.hpp"

#include <functional>
#include <memory>

namespace net::curl {

class Worker {
public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The process-wide worker, started on first use and stopped at exit.
    static Worker& shared();
    // Any thread but the worker's; waits for the thread to end. Idempotent.
    void stop();

    void submit(std::shared_ptr<Transfer> transfer);
    // Removes the transfer without calling it again. Harmless when it has already ended.
    void cancel(std::shared_ptr<Transfer> transfer);
    // Unpauses a transfer whose onData returned Pause.
    void resume(std::shared_ptr<Transfer> transfer);
    // Runs task on the worker thread.
    void run(std::function<void()> task);

    bool isWorkerThread() const;
    // Transfers added and not yet ended (worker thread only; for tests and diagnostics).
    size_t activeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net::curl
