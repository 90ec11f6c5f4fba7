#include "playback/KRStreamHelper.hpp"

#include "platform/Log.hpp"

KRStreamHelper& KRStreamHelper::sharedHelper() {
    static KRStreamHelper helper;
    return helper;
}

void KRStreamHelper::recoverStream() {
    platform::log("Attempting stream recovery");
}
