#pragma once
// What the system tells about the device: model, operating system, network addresses. Read from
// the files Linux keeps for them; nothing here asks the network.

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The device tree's model on phones and boards, the firmware's product name on PCs, else the
// machine type ("x86_64"). Read once.
const std::string& deviceModel();

struct OperatingSystem {
    std::string name;    // os-release NAME ("Debian GNU/Linux"), else "Linux"
    std::string version; // os-release VERSION_ID ("12"), else the kernel release
};
// Read once from /etc/os-release (or /usr/lib/os-release).
const OperatingSystem& operatingSystem();
// The values of an os-release text (KEY=value, values optionally quoted).
OperatingSystem parseOsRelease(const std::string& text);

// Every IPv4 address of the device, as (interface name, dotted-decimal address), in the order the
// system lists them; empty when the listing fails.
std::vector<std::pair<std::string, std::string>> ipv4Addresses();

} // namespace platform
