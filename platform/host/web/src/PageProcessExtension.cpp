// Loaded by the web engine into each process that shows pages (a web process extension, from the
// folder that libskora-web.so names beside itself).
//
// The engine publishes the media of every page on the desktop as a media player of its own (MPRIS,
// through the session bus), listed beside the app's player, so the desktop's media keys start a
// page's clip instead of the radio, and the player stays listed after its page has gone. The engine
// has no setting that stops it. A page's process is given no session bus to publish on; the pages'
// media still play, and the app's player is the only one the desktop sees.
//
// A page's work goes behind the app's own: on a busy core, a page loading while its popup slid in
// took half the core from the motion's frames. On a busy machine a page now paints a little later,
// and the app's motion keeps the core. Linux keeps a priority per thread, and a thread takes its
// starter's, so every thread there is now takes it and those started later inherit it.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <glib.h>
#include <sys/resource.h>
#include <webkit/webkit-web-process-extension.h>

namespace {
// How far behind the app (which the process took its priority from) a page runs: the scheduler
// then gives the app about nine tenths of a core both want.
constexpr int PageNiceBehind = 10;

void runBehindTheApp() {
    errno = 0;
    const int app = getpriority(PRIO_PROCESS, 0);
    const int nice = std::min((errno ? 0 : app) + PageNiceBehind, 19);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) {
        setpriority(PRIO_PROCESS, 0, nice);
        return;
    }
    while (const dirent* task = readdir(tasks))
        if (task->d_name[0] != '.') setpriority(PRIO_PROCESS, id_t(std::atoi(task->d_name)), nice);
    closedir(tasks);
}
} // namespace

// The engine's entry point, by this name.
extern "C" __attribute__((visibility("default"))) void
webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension);

void webkit_web_process_extension_initialize(WebKitWebProcessExtension*) {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    runBehindTheApp();
}
