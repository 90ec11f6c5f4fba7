#pragma once
// The artwork of the channels whose programme changed, loaded through the grouped image cache (the
// selected channel's first), and the selected channel's track change it brings. An answer for a
// programme that was replaced meanwhile is dropped: its picture would land on the newer programme,
// whose own request brings its artwork and its track change. Pictures decode no larger than the
// timeline's large pages show them. Main thread only.

#include "mainscreen/timeline/KRChannelSelection.hpp"
#include "radio/images/KRImageCacheItem.hpp"
#include "radio/images/KRImageChain.hpp"

#include <functional>
#include <map>
#include <memory>

class KRTimelineArtworkChain {
public:
    // The selection is held weakly: answers after it is gone change nothing.
    explicit KRTimelineArtworkChain(std::weak_ptr<KRChannelSelection> selection)
        : selection_(std::move(selection)) {}

    // reportWithoutProgramme: a selected channel that did not change and has no programme is still
    // reported, for a screen that shows a channel's timeline only on its track changes.
    void setReportsChannelsWithoutProgramme(bool on) { reportWithoutProgramme_ = on; }

    // An on-air update: refreshRow(channel) for each changed channel, the artwork requests, and the
    // logo as the artwork of a selected programme that has none and is not asked for.
    void update(const KRChannelList& changed, const std::function<void(const KRChannelInfo&)>& refreshRow);

private:
    struct Asked {
        std::weak_ptr<KRChannelInfo> channel;
        std::weak_ptr<KRProgramInfo> program; // the programme the artwork was asked for
        bool withProgram = false;
    };
    using AskedMap = std::map<const platform::Dictionary*, Asked>;
    static void arrived(KRChannelSelection& selection, const AskedMap& asked,
                        const KRArtworkRequests& answered);

    std::weak_ptr<KRChannelSelection> selection_;
    bool reportWithoutProgramme_ = false;
    KRImageChain chain_;
};
