/*
 * Loads and saves the two contact texts through the standard user defaults, asserting the main
 * thread, with the shared instance kept by the platform's single-instance holder.
 */
#include "radio/store/KRUserData.hpp"

#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/UserDefaults.hpp"

namespace {

// A nullopt text removes the key, so a cleared field stays empty on the next load instead of
// bringing back the old value.
void store(platform::UserDefaults& defaults, const char* key, const std::optional<std::string>& text) {
    if (text)
        defaults.setString(key, *text);
    else
        defaults.remove(key);
}

} // namespace

KRUserData& KRUserData::sharedManager() {
    return platform::SharedInstance<KRUserData>::get();
}

void KRUserData::resetSharedManager() {
    platform::SharedInstance<KRUserData>::reset();
}

KRUserData::KRUserData() {
    load();
}

void KRUserData::load() {
    platform::assertMainThread();
    auto& defaults = platform::UserDefaults::standard();
    contactName_ = defaults.string(ContactNameKey);
    contactNumber_ = defaults.string(ContactNumberKey);
}

void KRUserData::save() {
    platform::assertMainThread();
    auto& defaults = platform::UserDefaults::standard();
    store(defaults, ContactNameKey, contactName_);
    store(defaults, ContactNumberKey, contactNumber_);
    defaults.synchronize();
}
