/*
 * Owns a curl string list: append adds copies of lines, moves leave the source empty, and
 * destruction frees the whole list.
 */
#include "net/curl/Slist.hpp"

#include <cstdlib>
#include <utility>

namespace net::curl {

Slist::~Slist() {
    curl_slist_free_all(head_);
}

Slist::Slist(Slist&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)) {}

Slist& Slist::operator=(Slist&& other) noexcept {
    if (this != &other) {
        curl_slist_free_all(head_);
        head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
}

void Slist::append(const std::string& line) {
    // On failure curl returns null and leaves the old list intact, so head_ changes only on
    // success.
    curl_slist* next = curl_slist_append(head_, line.c_str());
    if (!next) std::abort(); // out of memory
    head_ = next;
}

} // namespace net::curl
