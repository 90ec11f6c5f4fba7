#include "Address.hpp"

#include "net/curl/Error.hpp"
#include "platform/Url.hpp"

namespace net {

std::string displayAddress(const std::string& address) {
    if (auto url = platform::Url::parse(address)) return url->withoutQuery();
    return curl::withoutQueries(address);
}

} // namespace net
