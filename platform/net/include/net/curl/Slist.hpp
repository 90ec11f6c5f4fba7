#pragma once
// Owns a curl_slist (request headers). It must outlive every transfer that uses it.

#include <curl/curl.h>
#include <string>

namespace net::curl {

class Slist {
public:
    Slist() = default;
    ~Slist();
    Slist(Slist&& other) noexcept;
    Slist& operator=(Slist&& other) noexcept;
    Slist(const Slist&) = delete;
    Slist& operator=(const Slist&) = delete;

    void append(const std::string& line);
    curl_slist* get() const { return head_; }

private:
    curl_slist* head_ = nullptr;
};

} // namespace net::curl
