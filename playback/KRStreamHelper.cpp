/*
 * One shared helper per process; recoverStream checks for the main thread and logs the attempt,
 * nothing more.
 */
#include "playback/KRStreamHelper.hpp"

#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"

KRStreamHelper& KRStreamHelper::sharedHelper() {
    return platform::SharedInstance<KRStreamHelper>::get();
}

void KRStreamHelper::recoverStream() {
    platform::assertMainThread();
    platform::log("Attempting stream recovery");
}
