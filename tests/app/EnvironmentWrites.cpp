// Loaded into the client (LD_PRELOAD) by a test: tells on standard error of every write to the
// environment how many threads the process had then, and whether a variable taken away was the
// last of the list. A write that moves the list (setenv, putenv) while another thread may read it
// can leave that reader in freed memory; taking away the last entry only moves the list's end.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>

extern char** environ;

namespace {

int threads() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

bool lastEntry(const char* name) {
    const size_t length = std::strlen(name);
    char** last = nullptr;
    for (char** entry = environ; entry && *entry; ++entry)
        last = entry;
    return last && std::strncmp(*last, name, length) == 0 && (*last)[length] == '=';
}

template <typename F> F* next(const char* symbol) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    std::fprintf(stderr, "environment: setenv %s beside %d other threads\n", name, threads() - 1);
    static auto* const real = next<int(const char*, const char*, int)>("setenv");
    return real(name, value, overwrite);
}

extern "C" int putenv(char* text) {
    std::fprintf(stderr, "environment: putenv %.*s beside %d other threads\n", int(std::strcspn(text, "=")),
                 text, threads() - 1);
    static auto* const real = next<int(char*)>("putenv");
    return real(text);
}

extern "C" int unsetenv(const char* name) {
    const bool present = std::getenv(name) != nullptr;
    std::fprintf(stderr, "environment: unsetenv %s beside %d other threads%s\n", name, threads() - 1,
                 !present          ? ", absent"
                 : lastEntry(name) ? ", the last entry"
                                   : "");
    static auto* const real = next<int(const char*)>("unsetenv");
    return real(name);
}
