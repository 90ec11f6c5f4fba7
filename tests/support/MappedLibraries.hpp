#pragma once
// What a running process has loaded: the shared objects in its /proc/PID/maps.

#include <string>
#include <sys/types.h>

namespace testsupport {

// The paths of the shared objects pid has mapped, one a line (a path once per mapping); empty
// when the process is gone.
std::string mappedLibraries(pid_t pid);

// The web engine's libraries (WebKit, JavaScriptCore, libsoup, our module) that libraries names,
// one a line.
std::string webEngineLibraries(const std::string& libraries);

} // namespace testsupport
