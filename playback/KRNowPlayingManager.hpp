#pragma once
// Keeps the now-playing information (keys of media::nowplaying) that callers set piece by piece and
// hands all of it to the now-playing centre at each apply. Main thread only.

#include "platform/Value.hpp"

#include <optional>
#include <string_view>

class KRNowPlayingManager {
public:
    static KRNowPlayingManager& sharedManager();
    // Tests: forgets the shared instance and its values.
    static void resetSharedManager();

    // A null value removes the key.
    void setValue(const platform::Value& value, std::string_view key);
    // Replaces the centre's information with every value set so far; does nothing before the first
    // setValue, so the centre keeps whatever it showed.
    void apply();

    const std::optional<platform::Dictionary>& values() const { return values_; }

private:
    std::optional<platform::Dictionary> values_;
};
