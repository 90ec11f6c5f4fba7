#pragma once
// The base of every block of the info panel: a white view made for one element (its context) that
// builds its own content and tells the panel how high it is.
//
// The panel's side of the contract: make the section with its context, set the kind's fields, call
// createContent() once, append it, then read only preferredHeight() and set the frame (x 0, the
// panel's width) and clipping. Kinds whose height depends on a picture that loads later (a post's
// photo, a sponsor logo) rebuild themselves when it arrives and then run the context's
// contentLoadedBlock, which the panel sets to lay its sections out again.
//
// Main thread only.

#include "radio/context/KRInfoPanelContext.hpp"
#include "ui/View.hpp"

#include <memory>
#include <optional>
#include <string>

class KRToolbarInfoSection : public ui::View {
public:
    explicit KRToolbarInfoSection(std::shared_ptr<KRInfoPanelContext> context);
    std::string className() const override { return "KRToolbarInfoSection"; }

    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }

    // Margins of the content, doubled on tablets.
    static double sideMargin();
    static double topMagin();
    static double bottomMargin();

    // When set before addMoreIcon(), the section shows the "MER" link to it.
    const std::optional<std::string>& moreLinkUrl() const { return moreLinkUrl_; }
    void setMoreLinkUrl(std::optional<std::string> url) { moreLinkUrl_ = std::move(url); }

    // Builds the subviews and works out the kind's height; the base builds nothing.
    virtual void createContent() {}
    // 120 points (240 on tablets) for the base.
    virtual double preferredHeight() const;
    // The panel's width (320, 768 on tablets) and the preferred height.
    ui::Size contentSize() const;

protected:
    // The heading: the named icon and the title beside it, at the top left.
    void addTitle(const std::string& title, const std::string& iconName);
    // The "MER" link at the bottom right, when moreLinkUrl is set; call after the height is known.
    void addMoreIcon();
    // Runs the context's contentLoadedBlock (a kind changed its height after createContent).
    void notifyContentLoaded() const;

private:
    std::shared_ptr<KRInfoPanelContext> context_;
    std::optional<std::string> moreLinkUrl_;
};
