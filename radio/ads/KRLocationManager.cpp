/*
 * Hands out the single main-thread instance that platform::SharedInstance keeps for this class.
 */
#include "radio/ads/KRLocationManager.hpp"

#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"

KRLocationManager& KRLocationManager::sharedManager() {
    platform::assertMainThread();
    return platform::SharedInstance<KRLocationManager>::get();
}
