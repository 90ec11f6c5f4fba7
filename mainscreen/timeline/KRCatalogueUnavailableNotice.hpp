#pragma once
// The words under a main screen's start-up spinner while the channel list cannot be fetched (the
// catalogue asks again every 10 s): a listener left with a spinner alone would not know whether
// anything is coming. They appear when the catalogue says it failed and go with the notice, which
// the screen drops when the list arrives. Main thread only.

#include "platform/NotificationCenter.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <memory>
#include <optional>

class KRCatalogueUnavailableNotice {
public:
    static constexpr const char* Text = "Får ikke kontakt med radioen.\nPrøver igjen …";

    // Where the words stand in root: the top of their box, or none while the screen shows no
    // spinner (it has loaded, so nothing is said).
    using Top = std::function<std::optional<double>()>;
    // Puts the words into the screen, where a screen with panels over its page wants them; none
    // lays them over everything in root.
    using Place = std::function<void(const ui::ViewPtr& words)>;

    // Listens from now on.
    KRCatalogueUnavailableNotice(ui::ViewPtr root, Top top, Place place = {});
    ~KRCatalogueUnavailableNotice();
    KRCatalogueUnavailableNotice(const KRCatalogueUnavailableNotice&) = delete;
    KRCatalogueUnavailableNotice& operator=(const KRCatalogueUnavailableNotice&) = delete;

    // The words while they show.
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    void show();

    ui::ViewPtr root_;
    Top top_;
    Place place_;
    std::shared_ptr<ui::Label> label_;
    std::optional<platform::NotificationCenter::Token> observer_;
};
