#include "platform/WorkHold.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Whether path still names the entry open at fd: a sweep may have removed it (and something new may
// stand under its name) between the open and the lock.
bool stillNames(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

WorkHold::~WorkHold() {
    release();
}

WorkHold::WorkHold(WorkHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

WorkHold& WorkHold::operator=(WorkHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void WorkHold::release() {
    // Closing the only descriptor of the open file ends its lock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<WorkHold> WorkHold::take(const std::string& path) {
    return hold(path, true, nullptr);
}

std::optional<WorkHold> WorkHold::tryTake(const std::string& path, bool* heldElsewhere) {
    return hold(path, false, heldElsewhere);
}

std::optional<WorkHold> WorkHold::hold(const std::string& path, bool wait, bool* heldElsewhere) {
    if (heldElsewhere) *heldElsewhere = false;
    // Close-on-exec: a program the app starts must not keep the lock beyond the app's own life.
    // Non-blocking open: a pipe put in the entry's place never stalls the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (heldElsewhere) *heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return std::nullopt;
    }
    if (!stillNames(fd, path)) {
        ::close(fd);
        return std::nullopt;
    }
    return WorkHold(fd);
}

} // namespace platform
