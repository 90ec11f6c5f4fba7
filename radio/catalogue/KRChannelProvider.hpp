#pragma once
// The access point to the broadcaster's channel provider.

#include "radio/catalogue/KRSkoraChannelProvider.hpp"

#include <memory>

class KRChannelProvider {
public:
    // Made on first use (main thread), kept for the process.
    static std::shared_ptr<KRSkoraChannelProvider> sharedProvider();
    // Tests: install a replacement; nullptr makes the next sharedProvider() a fresh one.
    static void setSharedProvider(std::shared_ptr<KRSkoraChannelProvider> provider);
};
