#pragma once
// A section whose height is what createContent() worked out (every kind but the name and progress
// sections). Until createContent() has run its height is 0.
//
// Kinds that show pictures whose size shapes them ask pictures() for them: when one arrives (or
// fails), the section builds its content again from a clean view and runs the context's
// contentLoadedBlock so that the panel lays the sections out again.

#include "toolbar/sections/KRSectionPictures.hpp"
#include "toolbar/sections/KRToolbarInfoSection.hpp"

#include <memory>

class KRMeasuredInfoSection : public KRToolbarInfoSection {
public:
    using KRToolbarInfoSection::KRToolbarInfoSection;

    double preferredHeight() const override { return contentHeight_; }
    double contentHeight() const { return contentHeight_; }

protected:
    void setContentHeight(double height) { contentHeight_ = height; }
    // The section's picture loads, made on first use.
    KRSectionPictures& pictures();

private:
    void rebuild();

    double contentHeight_ = 0;
    std::unique_ptr<KRSectionPictures> pictures_;
};
