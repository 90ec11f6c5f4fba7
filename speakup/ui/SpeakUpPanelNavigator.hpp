#pragma once
// The Speak Up screen's way between its panels: from the start panel to the recorder or the photo
// panel, from either to the contact form, and back one step at a time with the back button (or a
// tap on it in the host's bar). Panels move and fade in PanelDuration, the form in
// FormFadeDuration. Which panel shows is read from the views themselves, so that a step asked for
// while another still moves goes from where the screen stands. Main thread only.

#include "speakup/ui/SpeakUpLayout.hpp"
#include "speakup/ui/SpeakUpRecorderPanel.hpp"

#include <functional>
#include <memory>

class SpeakUpPanelNavigator : public std::enable_shared_from_this<SpeakUpPanelNavigator> {
public:
    static constexpr double PanelDuration = SpeakUpLayout::PanelDuration;
    static constexpr double FormFadeDuration = 0.4;
    // A tap outside counts for the back button this far above it (the host's bar).
    static constexpr double OutsideTapOffset = 150;
    // The contact form's scrolled content on a phone.
    static constexpr ui::Size FormContentSize{320, 226};

    SpeakUpPanelNavigator(std::shared_ptr<SpeakUpLayout> views,
                          std::shared_ptr<SpeakUpRecorderPanel> recorder);

    // Whether the form sends a picked photo or video (else the recording): the panel it fades.
    void setSendsPick(std::function<bool()> query) { sendsPick_ = std::move(query); }
    void setOnContactFormVisible(std::function<void()> block) { onContactFormVisible_ = std::move(block); }

    void openRecorder();
    void closeRecorder();
    void openPhotos();
    void closePhotos();
    void openForm();
    // One step back; block runs when the step closed the contact form.
    void back(std::function<void()> block);
    // A tap outside the screen (point in the host's coordinates).
    void tappedOutsideAtPoint(ui::Point point);

private:
    void showStartButtons();
    void recorderOpened();
    void photosOpened();

    std::shared_ptr<SpeakUpLayout> views_;
    std::shared_ptr<SpeakUpRecorderPanel> recorder_;
    std::function<bool()> sendsPick_;
    std::function<void()> onContactFormVisible_;
    // The panel that the open form faded out, and fades in again when it closes.
    std::weak_ptr<ui::View> fadeView_;
};
