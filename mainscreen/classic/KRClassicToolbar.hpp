#pragma once
// What the classic screen asks of the toolbar at its bottom and of the draggable container that
// carries it: the info panel's context and lock, the tabs, and the container's moves. The screen
// knows the toolbar only through this interface. Main thread only.

#include "ui/GestureRecognizer.hpp"
#include "ui/View.hpp"

#include <memory>

class KRInfoPanelContext;
namespace ui {
class ViewController;
}

class KRClassicToolbar {
public:
    // The tab indexes the screen selects.
    static constexpr int RadioTab = 0;
    static constexpr int PodcastTab = 1;
    // The podcast panel's page of downloaded episodes.
    static constexpr int DownloadsPage = 2;

    virtual ~KRClassicToolbar() = default;

    // Builds the container in the framed view below the content panel, with the bar and its panels
    // in it; owner presents what the panels open. Once, while the screen builds its views.
    virtual void attach(const ui::ViewPtr& framedView, const ui::ViewPtr& contentPanel,
                        const std::shared_ptr<ui::ViewController>& owner) = 0;
    // The container's view (null before attach): hidden while the screen loads.
    virtual ui::ViewPtr containerView() = 0;
    virtual void updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void selectButtonIndex(int index) = 0;
    virtual void setPodcastPage(int page) = 0;
    virtual void closeDragArea() = 0;
    virtual void forceToolbarToTop() = 0;
    // The content panel above the container changed its height.
    virtual void updateContentViewHeight(const ui::View& contentPanel) = 0;
    // A swipe on the band drags the container along.
    virtual void dragContainerMoved(ui::GestureRecognizer& recognizer) = 0;
};
