#pragma once
// Tells the install-attribution service about this installation: at every launch, until one ping
// has been answered (whatever its status), one GET to its "/ping" address with the device's facts.
// Main thread only. The object keeps itself alive until its request has ended.

#include "net/HttpClient.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Leadmill : public std::enable_shared_from_this<Leadmill> {
public:
    // What a value the system does not know is written as.
    static constexpr const char* MissingValue = "(null)";
    static constexpr const char* InstalledKey = "leadmill_installed";
    static constexpr double RequestTimeout = 20;
    // The answer is only logged; a few kilobytes show what the service said.
    static constexpr std::size_t MaxLoggedBody = 4096;
    // The advertising identifier: the system has none.
    static constexpr const char* ZeroIdentifier = "00000000-0000-0000-0000-000000000000";

    struct Facts {
        std::string model;
        std::string osName;
        std::string osVersion;
        std::optional<std::string> carrierName; // no SIM modem on these devices: absent
        std::optional<std::string> carrierCountry;
        std::optional<std::string> carrierNetwork;
        std::string vendorId;
        std::string advertisingId;
        std::string bundleId;
        std::string ip;
        std::string userAgent;
        // The device's own facts and this installation's vendor identifier.
        static Facts gather();
    };

    static std::shared_ptr<Leadmill> create(std::shared_ptr<net::HttpClient> client = {});

    void registerApp();
    // Same, with the facts given (tests).
    void registerApp(const Facts& facts);

    // The device's IPv4 address by the interface rule below.
    static std::string getIPAddress();
    // Wireless ("wl...") first, then wired ("en...", "eth..."), else "0.0.0.0"; a later address of
    // the same kind replaces an earlier one.
    static std::string addressFor(const std::vector<std::pair<std::string, std::string>>& ipv4ByInterface);
    // The whole ping address for host and facts.
    static std::string pingAddress(const std::string& host, const Facts& facts);

private:
    explicit Leadmill(std::shared_ptr<net::HttpClient> client);
    std::shared_ptr<net::HttpClient> client_;
    std::shared_ptr<Leadmill> self_; // alive while the request runs
};
