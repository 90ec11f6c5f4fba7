#pragma once
// The on-air poller's listener (the channel catalogue). Called on the main thread.

#include "radio/onair/KRProgramInfo.hpp"

#include <memory>
#include <vector>

class QDMetadataListener {
public:
    virtual ~QDMetadataListener() = default;
    // New on-air information: one summary per answered channel request.
    virtual void metadataUpdate(const KRProgramInfoList& infos) = 0;
    // The poller stopped all its timers.
    virtual void clearMetadata() = 0;
};
