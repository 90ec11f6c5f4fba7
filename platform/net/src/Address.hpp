#pragma once

#include <string>

namespace net {

// An address as logs and error texts may show it: without its query, which can carry keys.
std::string displayAddress(const std::string& address);

} // namespace net
