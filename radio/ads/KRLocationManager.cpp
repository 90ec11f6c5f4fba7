#include "radio/ads/KRLocationManager.hpp"

#include "platform/SharedInstance.hpp"

KRLocationManager& KRLocationManager::sharedManager() {
    return platform::SharedInstance<KRLocationManager>::get();
}
