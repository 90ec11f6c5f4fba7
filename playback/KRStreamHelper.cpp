#include "playback/KRStreamHelper.hpp"

#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"

KRStreamHelper& KRStreamHelper::sharedHelper() {
    return platform::SharedInstance<KRStreamHelper>::get();
}

void KRStreamHelper::recoverStream() {
    platform::log("Attempting stream recovery");
}
