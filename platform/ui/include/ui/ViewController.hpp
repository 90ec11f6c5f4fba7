#pragma once
// Owns a view and its life cycle, children, and modal presentation. Presenting adds the presented
// controller's view over the whole tree of the presenting view (full screen); animated
// presentations and dismissals follow the animation rules (model values at once, completion after
// the duration).

#include "ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class StatusBarStyle { Default = 0, LightContent = 1 };

enum InterfaceOrientationMask : unsigned {
    OrientationPortrait = 1 << 1,
    OrientationPortraitUpsideDown = 1 << 2,
    OrientationLandscapeRight = 1 << 3,
    OrientationLandscapeLeft = 1 << 4,
    OrientationLandscape = (1 << 3) | (1 << 4),
    OrientationAll = 30,
    OrientationAllButUpsideDown = 26,
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double TransitionDuration = 0.3;

    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;
    virtual std::string className() const { return "ViewController"; }

    // Loads the view on first use (loadView, then viewDidLoad).
    ViewPtr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(ViewPtr view) { view_ = std::move(view); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    virtual void loadView(); // a plain view of the main screen's bounds
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // Children.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }

    // Modal presentation. Presenting while something is presented does nothing (logged).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const { return presenting_; }
    // What is shown on top from this controller: the last of its chain of presented controllers
    // (or of a child's), or this controller when it presents nothing.
    ViewController& topmostPresented();
    // Cancels this controller presented on top, as its own cancel button does (the keyboard's
    // Escape asks for it): false when it has no cancel, and the key goes on to the screen.
    virtual bool cancelPresentation() { return false; }

    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual unsigned supportedInterfaceOrientations() const { return OrientationPortrait; }
    virtual bool shouldAutorotate() const { return false; }

private:
    ViewPtr view_;
    std::string title_;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
};

} // namespace ui
