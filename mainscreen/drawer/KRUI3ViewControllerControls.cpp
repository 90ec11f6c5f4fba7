// Open here: the top buttons, the drawer's drag and animation, the popup pages and the Speak Up
// popup, podcast mode and rotation. What stands is what the screen needs meanwhile: the drawer
// opens and closes at once, and the play/pause button, the keyboard and the desktop's media
// controls play and pause the live radio.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/RemoteRadioControl.hpp"
#include "playback/Vantor.hpp"
#include "ui/AppEvents.hpp"

KRUI3ViewController::~KRUI3ViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void KRUI3ViewController::createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>&) {}

void KRUI3ViewController::openPopupViewWithUrl(const std::string& url) {
    platform::logf("Popup page asked for: %s", url.c_str());
}

void KRUI3ViewController::closePopupView() {}

void KRUI3ViewController::playPodcastWithProperties(const platform::Dictionary&) {}

void KRUI3ViewController::pausePodcastWithProperties(const platform::Dictionary&) {}

void KRUI3ViewController::closePodcastAndPlayRadio(bool) {}

void KRUI3ViewController::updatePlayPauseButton() {
    if (auto button = pauseButton.lock())
        button->setImage(
            ui::Image::named(QDRadioManager::sharedManager().isPlaying() ? "pause_btn_n" : "play_btn_n"));
    if (auto bar = bottomBar.lock()) bar->updatePlayPauseButton();
}

void KRUI3ViewController::pauseButtonPressed() {
    QDRadioManager::sharedManager().toggleRadioStream();
    updatePlayPauseButton();
}

void KRUI3ViewController::enableRemoteControl() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(this);
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    center.addObserverFor(this, std::string(ui::kRemoteControlEvent), nullptr,
                          [weak](const platform::Notification& note) {
                              auto screen = weak.lock();
                              auto event = ui::remoteEventOf(note);
                              if (!screen || !event) return;
                              applyRemoteEventToRadio(*event);
                              screen->updatePlayPauseButton();
                          });
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [weak](const platform::Notification&) {
                              if (auto screen = weak.lock()) screen->updatePlayPauseButton();
                          });
}

void KRUI3ViewController::openChannelPicker() {
    if (!channelPicker_) return;
    ui::Rect frame = channelPicker_->frame();
    channelPicker_->setFrame({{0, frame.y()}, frame.size});
    view()->bringSubviewToFront(channelPicker_.get());
}

bool KRUI3ViewController::isChannelPickerOpen() const {
    return channelPicker_ && channelPicker_->frame().x() >= 0;
}

void KRUI3ViewController::closeChannelPicker() {
    if (!channelPicker_) return;
    ui::Rect frame = channelPicker_->frame();
    channelPicker_->setFrame({{-frame.width(), frame.y()}, frame.size});
}

void KRUI3ViewController::channelImageTapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    if (isChannelPickerOpen())
        closeChannelPicker();
    else
        openChannelPicker();
}

void KRUI3ViewController::channelIconPanned(ui::GestureRecognizer&) {}

void KRUI3ViewController::topButtonsTapped(ui::GestureRecognizer&) {}

void KRUI3ViewController::menuCaptureViewDragged(ui::GestureRecognizer&) {}
