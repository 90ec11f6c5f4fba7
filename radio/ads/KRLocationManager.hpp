#pragma once
// The second location holder. Linux offers the app no location service, so it never has a
// location and adds nothing to the parameters it is handed. Main thread only.

#include "platform/Value.hpp"

class KRLocationManager {
public:
    static KRLocationManager& sharedManager();

    void beginLocationUpdates() {}
    void endLocaionUpdates() {}
    bool hasLocation() const { return false; }
    void addLocationToParamDict(platform::Dictionary&) const {}
};
