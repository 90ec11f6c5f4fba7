/*
 * Sends one install-attribution ping per launch until the service has answered one. registerApp()
 * checks the installed flag and the host setting, asks for the web engine's User-Agent and then
 * gathers the facts. registerApp(facts) builds the ping address and issues the GET, keeping the
 * object alive in self_ until the completion runs. Any answer with a status sets the installed
 * flag, so later launches skip the ping.
 */
#include "radio/app/Leadmill.hpp"

#include "platform/DeviceInfo.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/VendorIdentifier.hpp"
#include "radio/app/AppInfo.hpp"

namespace {

std::string orMissing(const std::optional<std::string>& value) {
    return value ? *value : Leadmill::MissingValue;
}

} // namespace

std::shared_ptr<Leadmill> Leadmill::create(std::shared_ptr<net::HttpClient> client) {
    platform::assertMainThread();
    return std::shared_ptr<Leadmill>(new Leadmill(std::move(client)));
}

Leadmill::Leadmill(std::shared_ptr<net::HttpClient> client)
    : client_(client ? std::move(client) : std::make_shared<net::HttpClient>()) {}

// Carrier fields are never filled here and stay absent, so the ping writes them as MissingValue.
Leadmill::Facts Leadmill::Facts::gather() {
    Facts facts;
    facts.model = platform::deviceModel();
    facts.osName = platform::operatingSystem().name;
    facts.osVersion = platform::operatingSystem().version;
    facts.vendorId = platform::vendorIdentifier();
    // The system has no advertising identifier: the all-zero one is what a device without one sends.
    facts.advertisingId = ZeroIdentifier;
    facts.bundleId = appinfo::BundleIdentifier;
    facts.ip = getIPAddress();
    // This is the default or the last answer; registerApp() replaces it with the answer handed to
    // askWebUserAgent's callback.
    facts.userAgent = appinfo::webUserAgent();
    return facts;
}

std::string Leadmill::addressFor(const std::vector<std::pair<std::string, std::string>>& ipv4ByInterface) {
    std::string wireless, wired;
    for (const auto& [name, address] : ipv4ByInterface) {
        if (name.starts_with("wl"))
            wireless = address;
        else if (name.starts_with("en") || name.starts_with("eth"))
            wired = address;
    }
    if (!wireless.empty()) return wireless;
    if (!wired.empty()) return wired;
    return "0.0.0.0";
}

std::string Leadmill::getIPAddress() {
    return addressFor(platform::ipv4Addresses());
}

std::string Leadmill::pingAddress(const std::string& host, const Facts& facts) {
    const std::pair<const char*, std::string> query[] = {
        {"device_brand", "Apple"},
        {"device_model", facts.model},
        {"device_os", facts.osName},
        {"device_os_version", facts.osVersion},
        {"odin", orMissing(facts.carrierName)},
        {"ios_ifv", facts.vendorId},
        {"ios_ifa", facts.advertisingId},
        {"adv_sub",
         orMissing(facts.carrierCountry) + "-" + orMissing(facts.carrierNetwork) + "-" + facts.bundleId},
        {"device_ip", facts.ip},
    };
    std::string address = platform::resolveUrl(host, "/ping");
    char separator = '?';
    // Each value is percent-escaped; the first pair follows '?' and every later pair follows '&'.
    for (const auto& [key, value] : query) {
        address += separator;
        address += key;
        address += '=';
        address += platform::escapeUnreserved(value);
        separator = '&';
    }
    return address;
}

void Leadmill::registerApp() {
    platform::assertMainThread();
    // The facts are gathered only for a ping that goes: the User-Agent is asked of the web engine.
    if (platform::UserDefaults::standard().boolean(InstalledKey) ||
        platform::Settings::shared().get(platform::setting::AttributionHost).empty())
        return;
    // shared_from_this needs the shared_ptr ownership that create provides; the capture keeps the
    // object alive until the agent arrives.
    appinfo::askWebUserAgent([self = shared_from_this()](const std::string& agent) {
        Facts facts = Facts::gather();
        facts.userAgent = agent;
        self->registerApp(facts);
    });
}

void Leadmill::registerApp(const Facts& facts) {
    platform::assertMainThread();
    // Checked again because the flag or the setting may have changed while the User-Agent was
    // being asked for.
    if (platform::UserDefaults::standard().boolean(InstalledKey)) return;
    const std::string host = platform::Settings::shared().get(platform::setting::AttributionHost);
    // A set self_ means a request is already running, so a second call sends nothing.
    if (host.empty() || self_) return;
    self_ = shared_from_this();
    client_->get({.url = pingAddress(host, facts),
                  .timeout = RequestTimeout,
                  .headers = {{"User-Agent", facts.userAgent}}},
                 [this](const net::HttpResponse& response) {
                     // Moving self_ out clears the in-flight mark and keeps the object alive until
                     // this completion returns.
                     auto keep = std::move(self_);
                     // Any answer of the service ends the pings, an error status too; only a request
                     // that got no answer is tried again at the next launch.
                     if (response.status != 0) {
                         platform::log("Leadmill: Request has finished");
                         auto& defaults = platform::UserDefaults::standard();
                         defaults.setBool(InstalledKey, true);
                         defaults.synchronize();
                         // Only the first MaxLoggedBody bytes of the body are logged.
                         platform::log("Leadmill: Response: " + response.body.substr(0, MaxLoggedBody));
                     } else {
                         platform::log("Leadmill: connection fail");
                         platform::log("Leadmill: " + response.error);
                     }
                 });
}
