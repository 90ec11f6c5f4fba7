#pragma once
// Lets at most `limit` loads run at once; the others wait in the order they came. A load holds a
// slot as a shared Slot: the slot comes free when the last copy goes, so that a load that fails,
// is cancelled or is dropped with its request's block gives its slot back without bookkeeping.
//
// Thread-safe. start runs on the thread that enqueues (when a slot is free) or on the thread that
// frees a slot, possibly inside a destructor: it must only hand the load on (post, dispatch).

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class KRLoadSlots : public std::enable_shared_from_this<KRLoadSlots> {
public:
    class Slot {
    public:
        explicit Slot(std::shared_ptr<KRLoadSlots> owner)
            : owner_(std::move(owner)) {}
        ~Slot() { owner_->release(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::shared_ptr<KRLoadSlots> owner_;
    };
    using SlotPtr = std::shared_ptr<Slot>;
    using Start = std::function<void(SlotPtr)>;

    static std::shared_ptr<KRLoadSlots> make(size_t limit);

    void enqueue(Start start);
    size_t running() const;
    size_t waiting() const;
    // The most that ran at once since made (diagnostics, tests).
    size_t peak() const;

private:
    explicit KRLoadSlots(size_t limit)
        : limit_(limit) {}
    void release();

    const size_t limit_;
    mutable std::mutex mutex_;
    size_t running_ = 0;
    size_t peak_ = 0;
    std::deque<Start> waiting_;
};
