#pragma once
// One channel row of the drawer: the channel's drawer image at the left and, right-aligned, what it
// plays now (title and artist, or programme and hosts, or the programme alone). A tap runs
// onChannelSelected. Main thread only.

#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <memory>

class KRChannelInfo;

class KRChannelPickerElement : public ui::View {
public:
    static constexpr double TextInset = 8;

    explicit KRChannelPickerElement(const ui::Rect& frame = {});
    std::string className() const override { return "KRChannelPickerElement"; }

    void configureWithChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void updateMetadataForChannel(const KRChannelInfo& channel);
    void tapped(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<KRChannelInfo>& channelInfo() const { return channelInfo_; }
    const std::shared_ptr<ui::ImageView>& channelIcon() const { return channelIcon_; }
    const std::shared_ptr<ui::Label>& trackArtist() const { return trackArtist_; }
    const std::shared_ptr<ui::Label>& trackTitle() const { return trackTitle_; }
    const std::shared_ptr<ui::Label>& programTitle() const { return programTitle_; }
    std::function<void()> onChannelSelected;

private:
    void attachTap();

    std::shared_ptr<KRChannelInfo> channelInfo_;
    std::shared_ptr<ui::ImageView> channelIcon_;
    std::shared_ptr<ui::Label> trackArtist_;
    std::shared_ptr<ui::Label> trackTitle_;
    std::shared_ptr<ui::Label> programTitle_;
    bool tapAttached_ = false;
};
