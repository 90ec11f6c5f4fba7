/*
 * Declares Control, a View that keeps a list of actions, each tied to a ControlEvent, and runs
 * them through sendActions. Its enabled, selected and highlighted flags are reported together by
 * controlState() as a ControlState value. Subclasses such as Button override stateDidChange and
 * read controlState() to pick what they show.
 */
#pragma once
// A view that turns touches into events (touch down, touch up inside, value changed) and runs the
// actions registered for them.

#include "ui/View.hpp"

#include <functional>
#include <vector>

namespace ui {

enum class ControlEvent {
    TouchDown,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    EditingDidBegin,
    EditingDidEnd
};

// Bit flags that can be combined; StateNormal is zero, the absence of every other flag, so Button
// falls back to the normal state's value when a state has none of its own.
enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    using View::View;
    std::string className() const override { return "Control"; }

    void addAction(ControlEvent event, Action action);
    void removeActions(ControlEvent event);
    void sendActions(ControlEvent event);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned controlState() const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    void describe(std::string& out) const override;

protected:
    // Empty by default; Button overrides it.
    virtual void stateDidChange() {}

private:
    bool touchInside(const Touch& touch) const;
    // A vector of pairs rather than a map, so one event can hold several actions.
    std::vector<std::pair<ControlEvent, Action>> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace ui
