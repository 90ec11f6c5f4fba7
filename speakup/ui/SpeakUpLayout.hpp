#pragma once
// The Speak Up screen's layout: its views, as its layout file "KRSpeakUpViewController" makes them,
// and where the screen's parts place them: the title, the photo panel, the send button and the marks
// on the record button, with the few measures the parts share. The layout's views are held weakly
// (the screen's view holds them); the two marks on the record button are the screen's own. Main
// thread only.

#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/ProgressView.hpp"
#include "ui/ScrollView.hpp"
#include "ui/TextField.hpp"

#include <memory>

struct SpeakUpLayout {
    // How far the send button comes in from its resting place (phone / tablet).
    static constexpr double SendButtonShiftPhone = 100;
    static constexpr double SendButtonShiftTablet = 200;
    // Room for the back button before the title while a panel is open (phones).
    static constexpr double TitleShift = 24;
    // Alpha of the recording dot at rest.
    static constexpr double RecCenterAlpha = 0.83;
    // The play mark stands this far right of the record button's middle.
    static constexpr double PlayMarkOffset = 4;
    // The send button's and the panels' moves.
    static constexpr double PanelDuration = 0.5;

    // Names every outlet for the layout loader.
    void bindOutlets(ui::LayoutBindings& bindings);
    // The file's phone layout at the device's size: twice as large on a tablet. Before style().
    static void fitToDevice(ui::View& root);
    // Fonts, borders and the record button's marks; once the layout has loaded.
    void style();

    static bool phone();
    static double sendButtonShift();
    double titleLeft() const;
    void setTitleLeft(double x);
    // The title makes room for the back button (phones), or takes it back.
    void shiftTitle(bool forPanel);
    // The photo panel where it stands while open.
    void placeFotoPanel();
    // The send button in from its resting place, ready for the form.
    void moveSendButtonIn();
    void resignResponders();
    // The recording dot and the play mark on the record button, where it is now.
    void centreRecordMarks();
    // The recorder's dot and slider marker follow the slider's progress.
    void updateControlPositions();

    std::weak_ptr<ui::Label> titleLabel, introLabel, audioLabel, fotoLabel, audioRecHint;
    std::weak_ptr<ui::Button> audioButton, fotoButton, backButton, audioRecButton;
    std::weak_ptr<ui::View> audioRecView, fotoView;
    std::weak_ptr<ui::ImageView> audioRecIndicator;
    std::weak_ptr<ui::Label> audioRecLabel, takePhotoLabel, choosePhotoLabel;
    std::weak_ptr<ui::ProgressView> audioRecSlider;
    std::weak_ptr<ui::Button> takePhotoButton, choosePhotoButton, backFotoButton, sendButton;
    std::weak_ptr<ui::Button> contactSendButton;
    std::weak_ptr<ui::ScrollView> contactDetailsView;
    std::weak_ptr<ui::TextField> textFieldName, textFieldPhone, textFieldEmail;
    std::weak_ptr<ui::TextView> textViewDescription;
    std::shared_ptr<ui::ImageView> recCenter, recPlayCenter;

    // Where the send button rests: just beyond the screen's right edge, as the layout placed it,
    // at the screen's width now (hosts give the screen their own width after it has loaded).
    ui::Rect sendButtonFrame() const;

private:
    // The send button's frame when the layout was in place, and its distance from the right edge.
    ui::Rect sendButtonLoaded_;
    double sendButtonRightInset_ = 0;
};
