/*
 * Reads and writes the form's fields through the weak outlets of the shared SpeakUpLayout. A view
 * that is gone reads as empty, and writes to it do nothing. The description box borrows the email
 * field's placeholder as its grey hint: editing swaps it for black text, and an empty box gets it
 * back.
 */
#include "speakup/ui/SpeakUpContactForm.hpp"

#include "radio/store/KRUserData.hpp"

namespace {

// The description box shows its placeholder in this grey, typed text in black.
const ui::Color PlaceholderGrey = ui::Color::white(0.67);

std::string textOf(const std::weak_ptr<ui::TextField>& field) {
    auto locked = field.lock();
    return locked ? locked->text() : std::string();
}

} // namespace

SpeakUpContactForm::SpeakUpContactForm(std::shared_ptr<SpeakUpLayout> views)
    : views_(std::move(views)) {}

std::string SpeakUpContactForm::descriptionPlaceholder() const {
    auto email = views_->textFieldEmail.lock();
    return email ? email->placeholder() : std::string();
}

std::string SpeakUpContactForm::descriptionText() const {
    auto box = views_->textViewDescription.lock();
    if (!box) return {};
    // An untouched box shows the placeholder: that is no description of the listener's.
    if (box->text() == descriptionPlaceholder() && box->textColor().near(PlaceholderGrey)) return {};
    return box->text();
}

std::string SpeakUpContactForm::name() const {
    return textOf(views_->textFieldName);
}

std::string SpeakUpContactForm::phone() const {
    return textOf(views_->textFieldPhone);
}

void SpeakUpContactForm::resetDescription() {
    if (auto box = views_->textViewDescription.lock()) {
        box->setText(descriptionPlaceholder());
        box->setTextColor(PlaceholderGrey);
    }
}

void SpeakUpContactForm::saveContact() {
    auto& contact = KRUserData::sharedManager();
    contact.setContactName(name());
    contact.setContactNumber(phone());
    // Empty fields are saved as empty, replacing what was stored.
    contact.save();
}

void SpeakUpContactForm::fieldDidBeginEditing(ui::TextField& field) {
    // Only on phones, and only once the host has set a scroll block.
    if (SpeakUpLayout::phone() && scrollToRectBlock_) scrollToRectBlock_(field.frame());
}

void SpeakUpContactForm::boxDidBeginEditing(ui::TextView& box) {
    if (SpeakUpLayout::phone() && scrollToRectBlock_) {
        // The box is scrolled inside the contact view, not through the host's block.
        if (auto form = views_->contactDetailsView.lock()) form->scrollRectToVisible(box.frame(), true);
    }
    // Only the text is compared here, not the colour.
    if (box.text() == descriptionPlaceholder()) {
        box.setText("");
        box.setTextColor(ui::Color::black());
    }
}

void SpeakUpContactForm::boxDidEndEditing(ui::TextView& box) {
    // A box left empty shows the placeholder again, so descriptionText reads it as empty.
    if (box.text().empty()) {
        box.setText(descriptionPlaceholder());
        box.setTextColor(PlaceholderGrey);
    }
    box.resignFirstResponder();
}
