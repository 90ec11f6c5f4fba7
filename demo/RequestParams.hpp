#pragma once
// Query parameters as the broadcaster's services read them: keys without regard to case, numbers
// in plain decimal.

#include <httplib.h>
#include <optional>
#include <string>

namespace demo {

std::optional<std::string> param(const httplib::Request& request, std::string_view key);
// Nothing when missing; `valid` is false when present but not a whole decimal number.
std::optional<long> integerParam(const httplib::Request& request, std::string_view key, bool& valid);
void sendText(httplib::Response& response, int status, const std::string& text);

} // namespace demo
