/*
 * A label that takes touches: when one ends, a link that parses as an address opens in the in-app
 * browser, and the description lists the link.
 */
#include "radio/ui/UILabelWithLink.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/ui/KRInAppBrowser.hpp"

UILabelWithLink::UILabelWithLink(const ui::Rect& frame)
    : ui::Label(frame) {
    // Turned on so that the label receives the touch that touchesEnded handles.
    setUserInteractionEnabled(true);
}

void UILabelWithLink::touchesEnded(const ui::Touch&) {
    platform::logf("Link: %s", link_ ? platform::loggableAddress(*link_).c_str() : "(null)");
    if (!link_) return;
    // A link text that is no address opens nothing (an empty browser would help nobody).
    if (link_->empty() || !platform::Url::parse(*link_)) {
        platform::logf("Link: not an address: %s", platform::loggableText(*link_).c_str());
        return;
    }
    KRInAppBrowser::openURL(*link_);
}

void UILabelWithLink::describe(std::string& out) const {
    ui::Label::describe(out);
    // Only a set link is added, in quotes, after the label's own description.
    if (link_) out += " link=\"" + *link_ + "\"";
}
