#pragma once
// A process's hold on a file or folder it is still at work on (a transfer's part file, an upload's
// folder): an exclusive lock (flock) on the entry, kept while the object lives. A start-up sweep
// (removeLeftovers) removes only what it can hold itself, so it never takes away what another
// running instance of the app is still writing or sending, however long that takes. The lock goes
// with the process, whatever way it ends: what a run left when it died is free for the next sweep.

#include <optional>
#include <string>

namespace platform {

class WorkHold {
public:
    WorkHold() = default;
    ~WorkHold();
    WorkHold(WorkHold&& other) noexcept;
    WorkHold& operator=(WorkHold&& other) noexcept;
    WorkHold(const WorkHold&) = delete;
    WorkHold& operator=(const WorkHold&) = delete;

    // Holds the entry at path (a file or a folder; a link is not followed), for the one that made
    // it: waits for a sweep that holds it at this moment. nullopt when it cannot be opened, or when
    // path no longer names the entry once held (the sweep has removed it).
    static std::optional<WorkHold> take(const std::string& path);
    // Holds the entry only when nobody else does, for a sweep: nullopt otherwise, with *heldElsewhere
    // telling whether another holder was the reason.
    static std::optional<WorkHold> tryTake(const std::string& path, bool* heldElsewhere = nullptr);

    bool held() const { return fd_ >= 0; }
    // Lets go before the object ends (once the entry is renamed into place or removed).
    void release();

private:
    explicit WorkHold(int fd)
        : fd_(fd) {}
    static std::optional<WorkHold> hold(const std::string& path, bool wait, bool* heldElsewhere);

    int fd_ = -1;
};

} // namespace platform
