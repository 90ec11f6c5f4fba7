#pragma once
// The artwork of the channels whose programme changed, loaded through the grouped image cache, and
// the selected channel's track change it brings. Only the selected channel's artwork is loaded as
// its programme changes: no view shows another channel's, so its load waits until the channel is
// picked and then starts at once (for the programme on air then); a channel that changes again
// meanwhile is still loaded once. An answer for a
// programme that was replaced meanwhile is dropped: its picture would land on the newer programme,
// whose own request brings its artwork and its track change. Pictures decode no larger than the
// timeline's large pages show them. Main thread only.

#include "mainscreen/timeline/KRChannelSelection.hpp"
#include "radio/images/KRImageCacheItem.hpp"
#include "radio/images/KRImageChain.hpp"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class KRTimelineArtworkChain {
public:
    // The selection is held weakly: answers after it is gone change nothing.
    explicit KRTimelineArtworkChain(std::weak_ptr<KRChannelSelection> selection);

    // reportWithoutProgramme: a selected channel that did not change and has no programme is still
    // reported, for a screen that shows a channel's timeline only on its track changes.
    void setReportsChannelsWithoutProgramme(bool on) { reportWithoutProgramme_ = on; }

    // An on-air update: refreshRow(channel) for each changed channel, the selected channel's artwork
    // request, and the logo as the artwork of a selected programme that has none and is not asked for.
    void update(const KRChannelList& changed, const std::function<void(const KRChannelInfo&)>& refreshRow);
    // Channels whose artwork waits for their pick.
    size_t waitingCount() const { return waiting_->size(); }

private:
    struct Asked {
        std::weak_ptr<KRChannelInfo> channel;
        std::weak_ptr<KRProgramInfo> program; // the programme the artwork was asked for
        bool withProgram = false;
    };
    using AskedMap = std::map<const platform::Dictionary*, Asked>;
    using Waiting = std::vector<std::weak_ptr<KRChannelInfo>>;
    // reportTrackChange: the answer tells the screen of the selected channel's track change; the
    // artwork of a pick does not, as the pick has told it of the channel already.
    static void arrived(KRChannelSelection& selection, const AskedMap& asked,
                        const KRArtworkRequests& answered, bool reportTrackChange);
    // Loads the artwork of the channel's programme now, as one link.
    static KRImageChain request(const std::weak_ptr<KRChannelSelection>& selection,
                                const std::shared_ptr<KRChannelInfo>& channel);

    std::weak_ptr<KRChannelSelection> selection_;
    bool reportWithoutProgramme_ = false;
    KRImageChain chain_;
    // Shared with the selection's pick observer, which may outlive this chain.
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    std::shared_ptr<KRImageChain> picked_ = std::make_shared<KRImageChain>();
};
