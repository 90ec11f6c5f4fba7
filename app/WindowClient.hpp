#pragma once
// The client in a window: until the main screens exist, one screen over the headless client's
// catalogue and player. A header, what plays on the selected channel with a play/pause button,
// and the live channel list (a tap plays that channel). Main thread only.

#include "HeadlessClient.hpp"
#include "host/Host.hpp"

#include <memory>
#include <vector>

namespace ui {
class Button;
class Label;
class ScrollView;
} // namespace ui

class WindowClient : public std::enable_shared_from_this<WindowClient> {
public:
    // Row height of the channel list, a comfortable finger target.
    static constexpr double RowHeight = 52;

    WindowClient(host::Host& host, std::shared_ptr<HeadlessClient> client);
    void start();

private:
    void build();
    void refresh();
    void rebuildChannelRows();

    host::Host& host_;
    std::shared_ptr<HeadlessClient> client_;
    std::shared_ptr<ui::Label> channelName_;
    std::shared_ptr<ui::Label> nowPlaying_;
    std::shared_ptr<ui::Label> streamState_;
    std::shared_ptr<ui::Button> playPause_;
    std::shared_ptr<ui::ScrollView> list_;
    std::vector<std::shared_ptr<ui::Button>> rows_;
    size_t shownChannels_ = 0;
};
