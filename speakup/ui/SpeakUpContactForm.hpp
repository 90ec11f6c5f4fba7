#pragma once
// The Speak Up screen's contact form: the listener's name, phone number and description of the
// contribution. The description box shows the email field's placeholder, in grey, until the
// listener types; an untouched box gives no description. Main thread only.

#include "speakup/ui/SpeakUpLayout.hpp"

#include <functional>
#include <memory>
#include <string>

class SpeakUpContactForm {
public:
    explicit SpeakUpContactForm(std::shared_ptr<SpeakUpLayout> views);

    // The host scrolls a field that the listener starts editing into sight (phones).
    void setScrollToRectBlock(std::function<void(ui::Rect)> block) { scrollToRectBlock_ = std::move(block); }

    void fieldDidBeginEditing(ui::TextField& field);
    void boxDidBeginEditing(ui::TextView& box);
    void boxDidEndEditing(ui::TextView& box);

    std::string name() const;
    std::string phone() const;
    // What the listener wrote in the description box; empty while it shows its placeholder.
    std::string descriptionText() const;
    // The next contribution starts with an empty description.
    void resetDescription();
    // The name and number are kept for the next contribution.
    void saveContact();

private:
    std::string descriptionPlaceholder() const;

    std::shared_ptr<SpeakUpLayout> views_;
    std::function<void(ui::Rect)> scrollToRectBlock_;
};
