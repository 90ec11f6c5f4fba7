#pragma once
// The drawer screen's row of top buttons: "Send inn" in the rightmost of four slots opens the
// Speak Up panel in the popup; the channel's podcast, video and news pages (those it names) take
// the slots to its left and open their page in the popup. A tap on the row's free space opens
// Speak Up too. Made with std::make_shared (the buttons hold it weakly). Main thread only.

#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <memory>
#include <string>

class UIButtonWithBlock;

class KRDrawerTopButtons : public std::enable_shared_from_this<KRDrawerTopButtons> {
public:
    // The titles lie in this band of their row (tablets: lower and taller); on a tablet the row
    // grows to hold it.
    static constexpr double ButtonTitleY = 30, ButtonTitleHeight = 20;
    static constexpr double TabletButtonTitleY = 64, TabletButtonTitleHeight = 40;

    // What the row needs of its screen.
    struct Hooks {
        std::function<std::shared_ptr<KRChannelInfo>()> selectedChannel;
        // The controller the Speak Up panel presents from.
        std::function<std::shared_ptr<ui::ViewController>()> owner;
        std::function<void(const std::string& url)> openPopupViewWithUrl;
        std::function<void(ui::ViewPtr view)> openPopupViewWithContentView;
    };

    KRDrawerTopButtons(const KRDrawerOutlets& outlets, Hooks hooks);

    // Without a channel only "Send inn".
    void createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel);
    std::shared_ptr<UIButtonWithBlock> addButtonToContainer(ui::View& container, double x, ui::Size size,
                                                            const std::string& title,
                                                            const std::string& icon);
    void topButtonsTapped(ui::GestureRecognizer& recognizer);
    // The Speak Up panel for the selected station, in the popup.
    void openRezazPopup();

private:
    const KRDrawerOutlets& outlets_;
    Hooks hooks_;
};
