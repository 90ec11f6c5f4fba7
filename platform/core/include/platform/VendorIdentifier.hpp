#pragma once
// This installation's identifier for the vendor's apps: a random UUID in its 36-character upper-case
// form, made on first use and kept in the config folder ("vendor-identifier"), so that it stays the
// same from run to run until the app's data is removed. Any thread.

#include <string>

namespace platform {

std::string vendorIdentifier();

} // namespace platform
