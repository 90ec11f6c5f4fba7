/*
 * Puts the classic controller's view into the host window, sized to follow it, and on stop or
 * destruction tears down the shared radio streamer.
 */
#include "ClassicScreenClient.hpp"

#include "mainscreen/classic/KRViewController.hpp"
#include "playback/QDRadioManager.hpp"

ClassicScreenClient::ClassicScreenClient(host::Host& host)
    : host_(host) {}

ClassicScreenClient::~ClassicScreenClient() {
    stop();
}

void ClassicScreenClient::start() {
    controller_ = std::make_shared<KRViewController>();
    auto view = controller_->view();
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    host_.window()->addSubview(view);
    // The appearance call comes only after the view is in the window, so the controller does its
    // appearance work with its view already attached.
    controller_->viewDidAppear(false);
}

void ClassicScreenClient::stop() {
    QDRadioManager::sharedManager().destroyStreamer();
}
