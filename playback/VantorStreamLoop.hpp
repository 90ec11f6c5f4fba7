#pragma once
// The stream player's thread loop: read-stream events arrive as posted tasks from the curl worker;
// runFor() serves them for one slice on the stream thread. interrupt() ends the slice at once, so
// that a stop or an error is seen without waiting for the slice to run out. Any thread may post or
// interrupt; only the stream thread runs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class VantorStreamLoop {
public:
    void post(std::function<void()> task);
    void interrupt();
    // Whether anything (a scheduled stream) can still deliver events.
    void setSources(int count);
    // Runs tasks until the slice ends or interrupt() is called. False when there is nothing
    // left that could deliver events.
    bool runFor(double seconds);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    int sources_ = 0;
    bool interrupted_ = false;
};
