#pragma once
// A stand-in for the toolbar and its draggable container until they join the screen: a bar with the
// four tab titles and the title of the element in view; it opens over the band and closes again,
// and remembers what it was asked. Main thread only.

#include "mainscreen/classic/KRClassicToolbar.hpp"
#include "ui/Label.hpp"

#include <memory>
#include <string>
#include <vector>

class KRPlaceholderToolbar : public KRClassicToolbar {
public:
    // The bar's height on phones and tablets.
    static double barHeight();
    static constexpr double MoveDuration = 0.3;

    // Sits at the bottom of a view of that size; opens up to openTop.
    KRPlaceholderToolbar(ui::Size framed, double openTop);

    ui::ViewPtr containerView() override { return container_; }
    void updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void lock() override { locked_ = true; }
    void unlock() override { locked_ = false; }
    void selectButtonIndex(int index) override;
    void setPodcastPage(int page) override { podcastPage_ = page; }
    void closeDragArea() override;
    void forceToolbarToTop() override;
    void updateContentViewHeight(const ui::View&) override {}
    void dragContainerMoved(ui::GestureRecognizer&) override {}

    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }
    int selectedIndex() const { return selectedIndex_; }
    int podcastPage() const { return podcastPage_; }
    bool isOpen() const { return open_; }
    bool isLocked() const { return locked_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }

private:
    void moveTo(double y);

    ui::ViewPtr container_;
    std::shared_ptr<ui::Label> title_;
    std::vector<std::shared_ptr<ui::Label>> tabs_;
    std::shared_ptr<KRInfoPanelContext> context_;
    double closedTop_ = 0;
    double openTop_ = 0;
    int selectedIndex_ = RadioTab;
    int podcastPage_ = 0;
    bool open_ = false;
    bool locked_ = false;
};
