// Loaded by the web engine into each process that shows pages (a web process extension, from the
// folder that libskora-web.so names beside itself).
//
// The engine publishes the media of every page on the desktop as a media player of its own (MPRIS,
// through the session bus), listed beside the app's player, so the desktop's media keys start a
// page's clip instead of the radio, and the player stays listed after its page has gone. The engine
// has no setting that stops it. A page's process is given no session bus to publish on; the pages'
// media still play, and the app's player is the only one the desktop sees.

#include <glib.h>
#include <webkit/webkit-web-process-extension.h>

// The engine's entry point, by this name.
extern "C" __attribute__((visibility("default"))) void
webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension);

void webkit_web_process_extension_initialize(WebKitWebProcessExtension*) {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}
