#pragma once
// What a screen's layout file binds to: the controller names its outlets (where a view of the file
// goes) and its actions (what a control of the file runs when tapped). Every outlet named here must
// be in the file, and every outlet and action the file names must be here. Main thread only.
//
//   ui::LayoutBindings bindings;
//   bindings.outlet("wallpaper", wallpaper_);            // std::weak_ptr<ui::ImageView> wallpaper_;
//   bindings.action("playPressed", [weak](ui::Control&) { ... });
//   auto loaded = ui::LayoutLoader::load("drawer", bindings);

#include "ui/Control.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class LayoutBindings {
public:
    // A slot takes a view of its own class (or a subclass); the loader checks before it sets.
    struct Outlet {
        std::function<bool(const ViewPtr&)> accepts;
        std::function<void(const ViewPtr&)> set;
    };

    // The slots must outlive the load.
    template <class V> void outlet(const std::string& name, std::weak_ptr<V>& slot) {
        outlets_[name] = {accepts<V>,
                          [&slot](const ViewPtr& view) { slot = std::dynamic_pointer_cast<V>(view); }};
    }
    template <class V> void outlet(const std::string& name, std::shared_ptr<V>& slot) {
        outlets_[name] = {accepts<V>,
                          [&slot](const ViewPtr& view) { slot = std::dynamic_pointer_cast<V>(view); }};
    }
    void action(const std::string& name, Control::Action action) { actions_[name] = std::move(action); }

    const std::map<std::string, Outlet>& outlets() const { return outlets_; }
    const std::map<std::string, Control::Action>& actions() const { return actions_; }

private:
    template <class V> static bool accepts(const ViewPtr& view) {
        return dynamic_cast<V*>(view.get()) != nullptr;
    }

    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Control::Action> actions_;
};

} // namespace ui
