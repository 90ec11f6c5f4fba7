#pragma once
// The "Om" tab: the broadcaster's about text and up to three contact rows (phone, e-mail,
// homepage), each an icon and a link, from the "about" element of the settings document. Every
// visit fetches the document again and builds the panel anew in place of the last visit's views.
// Main thread only (the fetch answers on the main loop).

#include "platform/Value.hpp"
#include "toolbar/KRToolbarPanel.hpp"
#include "ui/Font.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRSettingsDocument;

class KRToolbarAboutPanel : public ui::View, public KRToolbarPanel {
public:
    // The about text's edge and its gap to the rows; the text keeps them on tablets.
    static constexpr double TextInset = 15, TextGap = 8, RowsGap = 6;
    // Row margin, icon inset, icon-label gap, extra label height and row spacing; tablet values apart.
    static constexpr double RowMargin = 15, TabletRowMargin = 30;
    static constexpr double IconInset = 16, TabletIconInset = 32;
    static constexpr double LabelGap = 12, TabletLabelGap = 24;
    static constexpr double TabletLabelExtra = 8;
    static constexpr double RowSpacing = 10, TabletRowSpacing = 20;
    // Room reported below the rows, and the view's height beyond the reported one.
    static constexpr double BottomRoom = 50, TabletBottomRoom = 100, ExtraViewHeight = 500;
    // The tallest about text laid out.
    static constexpr double MaxTextHeight = 10000;
    static constexpr int TextStyle = 49, RowStyle = 50;

    using Content = std::optional<platform::Dictionary>;

    explicit KRToolbarAboutPanel(const ui::Rect& frame = {});
    ~KRToolbarAboutPanel() override;
    std::string className() const override { return "KRToolbarAboutPanel"; }

    ui::ViewPtr panelView() override { return sharedPtr(); }
    // The context is not used: every visit fetches and builds the panel again.
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setSizeUpdated(SizeUpdated block) override { sizeUpdated_ = std::move(block); }

    void requestLoginDetails(std::function<void(Content)> completion);
    // "text" and "SocialMediaList" (entries with "Type", "Title", "Value") of the "about" element;
    // nullopt for bytes that are no XML, an empty dictionary without "about".
    static Content parseLoginXml(std::string_view bytes);
    // Builds the panel from content (replacing what an earlier build added) and reports its size.
    void showContent(Content content);

    const Content& content() const { return content_; }

private:
    double addControls();
    double addText(const std::string& text, const ui::Font& font, ui::Point at, double width);
    double addSocialMedia(std::string_view type, const char* icon, double y);
    void addBuilt(const ui::ViewPtr& view);

    Content content_;
    SizeUpdated sizeUpdated_;
    std::unique_ptr<KRSettingsDocument> settings_;
    std::vector<ui::ViewPtr> built_;
};
