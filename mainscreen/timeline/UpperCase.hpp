#pragma once
// Upper case of UTF-8 text in every script (æ, ø and å included); invalid text comes back as it is.

#include <string>
#include <string_view>

std::string upperCased(std::string_view text);
