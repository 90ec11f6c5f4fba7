#pragma once
// Keeps every channel's on-air information fresh: one request per channel id. The channel with id 14
// is polled first; the others start after its first answer. Main thread only.

#include "radio/onair/QDMetadataListener.hpp"
#include "radio/onair/QDMetadataRequest.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class QDMetadataManager : public std::enable_shared_from_this<QDMetadataManager> {
public:
    static constexpr std::int32_t FirstChannelId = 14;

    // Made on first use. Tests can install another manager; nullptr makes the next call make a fresh one.
    static std::shared_ptr<QDMetadataManager> sharedManager();
    static void setSharedManager(std::shared_ptr<QDMetadataManager> manager);

    QDMetadataManager();

    void setDelegate(std::weak_ptr<QDMetadataListener> listener) { delegate_ = std::move(listener); }
    std::weak_ptr<QDMetadataListener> delegate() const { return delegate_; }
    const std::vector<std::shared_ptr<QDMetadataRequest>>& requests() const { return requests_; }
    bool needRequestOthers() const { return needRequestOthers_; }

    // Stops everything, makes the requests on the first call only (in list order) and starts channel 14.
    void beginMetadataSubsciptionWithChannelList(const std::vector<std::int32_t>& channelIds);
    void addReqestForChannel(std::int32_t channelId);
    void requestFirstChannel();
    void requestOtherChannels();
    // Fetches every channel at once, keeping their timers.
    void updateMetadataNow();
    // Stops every timer, then tells the listener.
    void clearMetadata();
    void endMetadataSubscription() { clearMetadata(); }
    // The latest element list of the channel; null when none arrived yet.
    std::shared_ptr<KRProgramElements> elementsForChannel(std::int32_t channelId) const;

private:
    void deliver(const KRProgramInfoList& infos);

    std::vector<std::shared_ptr<QDMetadataRequest>> requests_;
    std::weak_ptr<QDMetadataListener> delegate_;
    bool needRequestOthers_ = false;
};
