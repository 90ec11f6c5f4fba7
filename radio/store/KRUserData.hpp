#pragma once
// The listener's contact name and phone, kept between runs in the user defaults ("contactName",
// "contactNumber") so that the Speak Up form starts with what was typed last. Loaded once when the
// shared instance is made; setters do not save. Main thread only.

#include <optional>
#include <string>

class KRUserData {
public:
    static constexpr const char* ContactNameKey = "contactName";
    static constexpr const char* ContactNumberKey = "contactNumber";

    // Made (and loaded) on first use.
    static KRUserData& sharedManager();
    // Tests: the next sharedManager() makes and loads a fresh instance.
    static void resetSharedManager();

    KRUserData();

    // Reads both texts from the standard user defaults; a missing key gives nullopt.
    void load();
    // Writes both texts (nullopt removes the key) and synchronises the defaults at once.
    void save();

    const std::optional<std::string>& contactName() const { return contactName_; }
    void setContactName(std::optional<std::string> name) { contactName_ = std::move(name); }
    const std::optional<std::string>& contactNumber() const { return contactNumber_; }
    void setContactNumber(std::optional<std::string> number) { contactNumber_ = std::move(number); }

private:
    std::optional<std::string> contactName_;
    std::optional<std::string> contactNumber_;
};
