#pragma once
// The HTTP server's workers: a thread for every connection that finds no idle one. Live listeners hold
// their worker for as long as they listen, so a fixed pool would lock out further listeners and even
// the document requests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace demo {

class GrowingTaskQueue : public httplib::TaskQueue {
public:
    explicit GrowingTaskQueue(size_t maxThreads);
    ~GrowingTaskQueue() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void work();

    size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool shutdown_ = false;
};

} // namespace demo
