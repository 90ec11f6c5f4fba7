#pragma once
// The app settings document: the About panel's text and contact rows, the Speak Up FTP login and the
// ad timing.

#include "demo/DemoLinks.hpp"

#include <string>

namespace demo {

struct UploadLogin {
    std::string host = "127.0.0.1";
    int port = 2121;
    std::string user;
    std::string password;
};

std::string settingsDocument(const DemoLinks& links, const UploadLogin& upload);

} // namespace demo
