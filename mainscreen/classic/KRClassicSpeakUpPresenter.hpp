#pragma once
// Presents the Speak Up screen over the classic screen for the selected channel, with a close
// button in its corner; one at a time. Main thread only.

#include <memory>

namespace ui {
class ViewController;
}
class KRChannelInfo;
class KRSpeakUpViewController;

class KRClassicSpeakUpPresenter {
public:
    // Over host, for channel (none: a contribution to no channel in particular). A press while the
    // presented screen shows changes nothing.
    void present(const std::shared_ptr<ui::ViewController>& host,
                 const std::shared_ptr<KRChannelInfo>& channel);

    // The last screen presented (it may have been closed since).
    const std::shared_ptr<KRSpeakUpViewController>& controller() const { return controller_; }

private:
    bool showing() const;

    std::shared_ptr<KRSpeakUpViewController> controller_;
};
