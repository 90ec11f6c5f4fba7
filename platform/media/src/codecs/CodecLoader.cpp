/*
 * Loads the codec module once per process and hands its table, or nullptr when loading failed, to
 * every caller. The load runs either on a detached thread started by startLoadingCodecs or inline
 * in the first codecTable call that finds no load started. claim decides under the mutex which
 * caller runs load, and finish records the outcome, sets done and wakes all waiters. A successful
 * table is also published in an atomic so later calls skip the lock, while after a failure every
 * call takes the mutex and gets nullptr.
 */
#include "CodecLoader.hpp"

#include "media/Codecs.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace media {
namespace {

struct Loading {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    const codecs::CodecTable* table = nullptr;
};

// Never destroyed: a load still running on its thread when the program ends must not find it gone.
Loading& loading() {
    static Loading* state = new Loading;
    return *state;
}

// Holds only a successful table, since finish stores nullptr after a failure. Its release store in
// finish pairs with the acquire load in codecTable, so a reader that sees the pointer also sees
// the table it points to.
std::atomic<const codecs::CodecTable*> loaded{nullptr};

const codecs::CodecTable* load() {
    const std::string path =
        platform::programModulePath(codecs::ModuleName, SKORA_MEDIA_MODULE, SKORA_BUILD_TREE);
    // Never unloaded: the library's log callback and the capture devices it registers stay.
    void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        platform::logf("Media codecs: cannot load %s: %s; no sound, recording or picture decodes",
                       path.empty() ? codecs::ModuleName : path.c_str(),
                       error ? error : "the program's folder is unknown");
        return nullptr;
    }
    auto* entry = reinterpret_cast<codecs::CodecTableEntry*>(::dlsym(handle, codecs::CodecTableSymbol));
    const codecs::CodecTable* table = entry ? entry() : nullptr;
    // size differs when the module's table was built from a list with a different number of
    // functions, so no member pointer is read from such a table.
    if (!table || table->size != sizeof(codecs::CodecTable)) {
        platform::logf(
            "Media codecs: %s is not this program's module; no sound, recording or picture decodes",
            path.c_str());
        return nullptr;
    }
    return table;
}

void finish(const codecs::CodecTable* table) {
    Loading& state = loading();
    {
        std::lock_guard lock(state.mutex);
        state.table = table;
        state.done = true;
        loaded.store(table, std::memory_order_release);
    }
    state.finished.notify_all();
}

// True when the caller is the one to load.
bool claim() {
    Loading& state = loading();
    std::lock_guard lock(state.mutex);
    if (state.started) return false;
    state.started = true;
    return true;
}

} // namespace

void startLoadingCodecs() {
    // Nobody joins this thread: callers of codecTable wait on finished instead.
    if (claim()) std::thread([] { finish(load()); }).detach();
}

namespace codecs {

const CodecTable* codecTable() {
    if (const CodecTable* table = loaded.load(std::memory_order_acquire)) return table;
    // If no load has started, this caller loads on its own thread. Otherwise it blocks until
    // finish sets done, which also covers a load that ended with nullptr.
    if (claim()) finish(load());
    Loading& state = loading();
    std::unique_lock lock(state.mutex);
    state.finished.wait(lock, [&] { return state.done; });
    return state.table;
}

} // namespace codecs
} // namespace media
