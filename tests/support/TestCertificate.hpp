#pragma once
// Self-signed TLS certificates made at test time (nothing secret is kept in the repository).

#include <string>

namespace testsupport {

struct TestCertificate {
    std::string certificateFile; // PEM; also the file a client trusts to accept it
    std::string keyFile;         // PEM private key

    // A certificate for host (an IP address such as "127.0.0.1", or a DNS name), valid from an hour
    // ago for a day, written into folder as <name>.crt and <name>.key.
    static TestCertificate create(const std::string& folder, const std::string& host,
                                  const std::string& name = "server");
};

} // namespace testsupport
