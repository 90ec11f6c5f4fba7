#pragma once
// Stream recovery that was never finished: a failed live stream is not reconnected; it plays again
// only at the next play call. Kept so the radio player's recovery request has somewhere to go.

#include "platform/RunLoop.hpp"

class KRStreamHelper {
public:
    static KRStreamHelper& sharedHelper();

    void scheduleReconnect() {}
    void recoverStream();

    platform::TimerHandle timer; // nothing sets it
};
