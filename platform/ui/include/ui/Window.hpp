#pragma once
// The root of a view tree on screen: holds the root view controller and turns finger input into
// touches for the tree.

#include "ui/TouchDispatcher.hpp"
#include "ui/View.hpp"
#include "ui/ViewController.hpp"

namespace ui {

class Window : public View {
public:
    explicit Window(const Rect& frame);
    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Shows the controller's view filling the window.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Hands one finger event to the tree (lays the tree out first).
    void sendTouch(const Touch& touch);

private:
    std::shared_ptr<ViewController> root_;
    std::unique_ptr<TouchDispatcher> dispatcher_;
};

} // namespace ui
