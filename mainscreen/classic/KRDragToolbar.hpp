#pragma once
// The classic screen's toolbar as the listener meets it: the four-tab bar with its panels, carried by
// the draggable container below the content panel, with a black band above the bar that fills the
// room the bar leaves while the container is pulled down. Main thread only.

#include "mainscreen/classic/KRClassicToolbar.hpp"

#include <memory>

class KRDragContainer;
class KRToolbarView;

class KRDragToolbar : public KRClassicToolbar {
public:
    // The open container's room (the closed strip is an eighth of it) and the bar's height.
    static double containerHeight();
    static double barHeight();
    // The band above the bar, taller than any drag can uncover.
    static constexpr double CoverHeight = 300;

    void attach(const ui::ViewPtr& framedView, const ui::ViewPtr& contentPanel,
                const std::shared_ptr<ui::ViewController>& owner) override;
    ui::ViewPtr containerView() override;
    void updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void lock() override;
    void unlock() override;
    void selectButtonIndex(int index) override;
    void setPodcastPage(int page) override;
    void closeDragArea() override;
    void forceToolbarToTop() override;
    void updateContentViewHeight(const ui::View& contentPanel) override;
    void dragContainerMoved(ui::GestureRecognizer& recognizer) override;

    const std::shared_ptr<KRDragContainer>& dragContainer() const { return container_; }
    const std::shared_ptr<KRToolbarView>& toolbarView() const { return toolbar_; }
    const ui::ViewPtr& cover() const { return cover_; }

private:
    std::shared_ptr<KRDragContainer> container_;
    std::shared_ptr<KRToolbarView> toolbar_;
    ui::ViewPtr cover_;
};
