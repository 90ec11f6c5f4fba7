#pragma once
// Background work: a shared thread pool and serial operation queues. Results come back with post().

#include "platform/RunLoop.hpp"

#include <memory>

namespace platform {

// Runs task on the shared background pool.
void dispatchBackground(Task task);
// Tests: run background work inline on the caller's thread (true) or on the pool (false).
void setBackgroundInline(bool inlineMode);

// A FIFO queue that runs at most one operation at a time on the background pool.
class OperationQueue {
public:
    OperationQueue();
    ~OperationQueue(); // waits for the running operation; drops the queued ones
    void add(Task operation);
    size_t operationCount() const; // queued plus running
    void setSuspended(bool suspended);
    bool suspended() const;
    void cancelAll(); // drops queued operations; the running one finishes
    // Returns once nothing runs and nothing more can start (a suspended queue keeps its queued ones).
    void waitUntilAllFinished();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
