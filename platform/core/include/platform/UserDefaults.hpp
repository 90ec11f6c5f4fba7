#pragma once
// Small persistent user settings ("contactName", "leadmill_installed"): one file in the config
// folder, written atomically with mode 0600. A missing, empty or corrupt file reads as empty.

#include "platform/Value.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standard();
    // Tests: forget the loaded values so the next standard() reads the file again.
    static void resetStandard();

    explicit UserDefaults(std::string path);

    std::optional<std::string> string(std::string_view key) const;
    bool boolean(std::string_view key) const; // false when absent
    void setString(std::string_view key, std::string_view value);
    void setBool(std::string_view key, bool value);
    void remove(std::string_view key);
    bool synchronize(); // writes the file; false on failure (logged)

private:
    mutable std::mutex mutex_;
    std::string path_;
    Dictionary values_;
    bool dirty_ = false;
};

} // namespace platform
