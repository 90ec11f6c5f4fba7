#pragma once
// Whole-answer parse of an on-air document into a summary and an element list, without the
// programme element and without scheduling (the past-elements request uses it as it stands).

#include "radio/onair/KRProgramElements.hpp"
#include "radio/onair/KRProgramInfo.hpp"

#include <memory>
#include <string_view>
#include <vector>

class KRMetadataParser {
public:
    std::shared_ptr<KRProgramElements> elements;

    KRProgramInfoList parseMetaData(std::string_view bytes);
    std::shared_ptr<KRProgramInfo> parseChannelDict(const platform::Value& programmes);

    // An array whose first entry is a programme object; anything else is not an on-air document.
    static bool isOnAirDocument(const platform::Value& document);
    // The summary and element list shared with the poller: programme fields, every programme's
    // elements and markers, the playing element and the image fallback. No "no image" line.
    static std::shared_ptr<KRProgramInfo> summarize(const platform::Value& programmes,
                                                    KRProgramElements& list);
    static void logIfNoImage(const KRProgramInfo& summary);
};
