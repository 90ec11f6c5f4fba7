#include "net/curl/Worker.hpp"

#include "net/curl/Global.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace net::curl {

namespace {

enum class CommandKind { Submit, Cancel, Resume, Run };

struct Command {
    CommandKind kind;
    std::shared_ptr<Transfer> transfer;
    std::function<void()> task;
};

// The worker sleeps until curl's next timer, a socket or a command wakes it: an idle client costs
// no wake-up at all. Only while a transfer runs whose limits curl checks solely when called (an FTP
// server's response time, never announced as a timer) it looks in at least once a second.
constexpr long UntimedWaitMilliseconds = std::numeric_limits<int>::max();
constexpr long LookInMilliseconds = 1000;

} // namespace

struct Worker::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<Command> commands; // guarded by mutex
    bool accepting = true;         // guarded by mutex; false once the loop has ended
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::thread::id threadId;
    std::map<CURL*, std::shared_ptr<Transfer>> active; // worker thread only
    size_t lookIns = 0; // worker thread only: how many of them need a look-in now and then

    void queue(Command command) {
        std::shared_ptr<Transfer> refused;
        {
            std::lock_guard lock(mutex);
            if (accepting)
                commands.push_back(std::move(command));
            else if (command.kind == CommandKind::Submit)
                refused = std::move(command.transfer);
        }
        // After stop() a new transfer never runs; a blocking caller must still hear of it.
        if (refused)
            refused->onAbandoned();
        else
            curl_multi_wakeup(multi);
    }

    void loop();
    void runCommands();
    void finishDone();
    void remove(CURL* easy) {
        curl_multi_remove_handle(multi, easy);
        auto found = active.find(easy);
        if (found == active.end()) return;
        if (found->second->needsLookIns()) --lookIns;
        active.erase(found);
    }
};

Worker::Worker()
    : impl_(std::make_unique<Impl>()) {
    ensureGlobalInit();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) std::abort();
    // Assigned under the mutex that the loop takes before its first callback.
    std::lock_guard lock(impl_->mutex);
    impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
    impl_->threadId = impl_->thread.get_id();
}

Worker::~Worker() {
    stop();
    curl_multi_cleanup(impl_->multi);
}

void Worker::stop() {
    impl_->stopping = true;
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable() && !isWorkerThread()) impl_->thread.join();
}

Worker& Worker::shared() {
    // Never destroyed: objects destroyed at exit (shared clients, downloads) may still cancel their
    // transfers. The thread itself is stopped at exit, before the TLS library cleans up.
    static Worker* worker = [] {
        auto* created = new Worker;
        std::atexit([] { Worker::shared().stop(); });
        return created;
    }();
    return *worker;
}

void Worker::submit(std::shared_ptr<Transfer> transfer) {
    impl_->queue({CommandKind::Submit, std::move(transfer), {}});
}

void Worker::cancel(std::shared_ptr<Transfer> transfer) {
    if (transfer) impl_->queue({CommandKind::Cancel, std::move(transfer), {}});
}

void Worker::resume(std::shared_ptr<Transfer> transfer) {
    if (transfer) impl_->queue({CommandKind::Resume, std::move(transfer), {}});
}

void Worker::run(std::function<void()> task) {
    impl_->queue({CommandKind::Run, nullptr, std::move(task)});
}

bool Worker::isWorkerThread() const {
    return std::this_thread::get_id() == impl_->threadId;
}

size_t Worker::activeCount() const {
    platform::check(isWorkerThread(), "runs on the curl worker thread only");
    return impl_->active.size();
}

void Worker::Impl::loop() {
    while (!stopping) {
        runCommands();
        int running = 0;
        curl_multi_perform(multi, &running);
        finishDone();
        if (stopping) break;
        // Until curl's next timer (a connect timeout, a retry, a low-speed check) or a wake-up.
        const long longest = lookIns > 0 ? LookInMilliseconds : UntimedWaitMilliseconds;
        long wait = -1;
        if (curl_multi_timeout(multi, &wait) != CURLM_OK || wait < 0) wait = longest;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min(wait, longest)), nullptr);
    }
    // Process exit: nobody waits for these results any more, but blocking callers must wake up.
    std::vector<Command> left;
    {
        std::lock_guard lock(mutex);
        accepting = false;
        left.swap(commands);
    }
    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi, easy);
        transfer->onAbandoned();
    }
    active.clear();
    lookIns = 0;
    for (auto& command : left)
        if (command.kind == CommandKind::Submit) command.transfer->onAbandoned();
}

void Worker::Impl::runCommands() {
    std::vector<Command> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(commands);
    }
    for (auto& command : batch) {
        switch (command.kind) {
        case CommandKind::Submit: {
            CURL* easy = command.transfer->easy().get();
            if (active.count(easy)) break;
            CURLMcode code = curl_multi_add_handle(multi, easy);
            if (code != CURLM_OK) {
                platform::logf("Error: cannot start a transfer: %s", curl_multi_strerror(code));
                command.transfer->onDone(Error::fromCode(CURLE_FAILED_INIT));
                break;
            }
            if (command.transfer->needsLookIns()) ++lookIns;
            active.emplace(easy, std::move(command.transfer));
            break;
        }
        case CommandKind::Cancel:
            if (active.count(command.transfer->easy().get())) remove(command.transfer->easy().get());
            break;
        case CommandKind::Resume:
            if (active.count(command.transfer->easy().get()))
                curl_easy_pause(command.transfer->easy().get(), CURLPAUSE_CONT);
            break;
        case CommandKind::Run:
            if (command.task) command.task();
            break;
        }
    }
}

void Worker::Impl::finishDone() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = active.find(message->easy_handle);
        if (found == active.end()) continue;
        std::shared_ptr<Transfer> transfer = found->second;
        CURLcode code = message->data.result; // message dies with the removal below
        remove(message->easy_handle);
        transfer->onDone(transfer->errorFor(code));
    }
}

} // namespace net::curl
