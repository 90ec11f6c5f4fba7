/*
 * Passes the address through platform::loggableAddress for logs and errors.
 */
#include "Address.hpp"

#include "platform/Url.hpp"

namespace net {

std::string displayAddress(const std::string& address) {
    return platform::loggableAddress(address);
}

} // namespace net
