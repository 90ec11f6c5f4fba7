#pragma once

namespace net::curl {

// Initialises libcurl once per process, from any thread. The library is never cleaned up: the
// worker thread may still run at exit.
void ensureGlobalInit();

} // namespace net::curl
