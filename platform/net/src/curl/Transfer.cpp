/*
 * Sets the easy handle up to pass body and header bytes through static callbacks, which get this
 * as their user pointer. A Transfer must therefore stay at one address while curl may call back.
 */
#include "net/curl/Transfer.hpp"

namespace net::curl {

Transfer::Transfer() {
    easy_.set(CURLOPT_ERRORBUFFER, errorBuffer_);
    easy_.set(CURLOPT_WRITEFUNCTION, &Transfer::writeCallback);
    easy_.set(CURLOPT_WRITEDATA, this);
    easy_.set(CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
    easy_.set(CURLOPT_HEADERDATA, this);
    // Worker threads must not take signals (the threaded resolver needs none).
    easy_.set(CURLOPT_NOSIGNAL, 1L);
}

// Accepts every header line.
bool Transfer::onHeader(std::string_view) {
    return true;
}

size_t Transfer::writeCallback(char* data, size_t size, size_t count, void* self) {
    // size * count is the byte count: a different return makes curl fail the transfer.
    return static_cast<Transfer*>(self)->onData(std::string_view(data, size * count));
}

size_t Transfer::headerCallback(char* data, size_t size, size_t count, void* self) {
    const size_t total = size * count;
    // Returning 0 for a refused header line makes curl abort the transfer.
    return static_cast<Transfer*>(self)->onHeader(std::string_view(data, total)) ? total : 0;
}

} // namespace net::curl
