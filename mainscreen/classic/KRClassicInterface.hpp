#pragma once
// The classic screen's views as its interface description lays them out for the main screen's
// size, top to bottom: the channel strip, the row with the Speak Up button, the band, the closed
// toolbar's strip and the thumbnail strip. Main thread only.

#include "mainscreen/classic/KRTimelineContainer.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/ScrollView.hpp"

#include <memory>

class KRClassicInterface {
public:
    // Phones are laid out for a screen this many points high; the band grows by the rest.
    static constexpr double PhoneDesignHeight = 480;

    struct Outlets {
        std::shared_ptr<ui::ScrollView> timelineScrollView;
        std::shared_ptr<KRTimelineContainer> timelineContainer;
        ui::ViewPtr onAirPanel;
        ui::ViewPtr contentPanel;
        std::shared_ptr<KRContentImageView> bandImageView;
        ui::ViewPtr timelinePanel;
        std::shared_ptr<ui::ImageView> backgroundImageView;
        ui::ViewPtr framedView; // the root view when unset
        std::shared_ptr<ui::Button> speakUpButton;
    };

    // The root of the screen and its outlets.
    static Outlets make(ui::ViewPtr& root);
};
