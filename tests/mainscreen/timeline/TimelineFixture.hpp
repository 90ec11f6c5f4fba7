/*
 * A fake timeline provider that answers counts, thumbnail sizes and key lookups from two parallel
 * vectors, widths and keys, which tests fill with setElements or directly. The element count comes
 * from widths alone. Each thumbnail view is a HighlightRecorder, so a test can read back the last
 * highlight value a scroller gave it.
 */
#pragma once
// A timeline provider of plain views with given thumbnail widths and keys, for the scrollers.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "mainscreen/timeline/KRTimelineDataProvider.hpp"

#include <string>
#include <vector>

class HighlightRecorder : public ui::View, public KRHighlightableView {
public:
    using View::View;
    void KR_highlightView(double value) override { highlight = value; }
    // Starts at -1, so a view that was never highlighted can be told apart from one highlighted to
    // 0.
    double highlight = -1;
};

class TestTimeline : public KRTimelineDataProvider {
public:
    std::vector<double> widths; // one per element
    std::vector<std::string> keys;
    double pastEndWidth = 100;
    int historyRequests = 0;

    // Gives every element the same width (100 unless given), keeping widths and keys the same
    // length.
    void setElements(std::vector<std::string> newKeys, double width = 100) {
        keys = std::move(newKeys);
        widths.assign(keys.size(), width);
    }
    long numberOfTimelineElements() override { return static_cast<long>(widths.size()); }
    ui::ViewPtr viewForTimelineMainContent(size_t, const ui::Rect& rect) override {
        return ui::make<ui::View>(rect);
    }
    ui::ViewPtr viewForTimelineThumbContent(size_t index) override {
        // Uses at(), so asking for an index past the end of widths throws.
        return ui::make<HighlightRecorder>(ui::Rect(0, 0, widths.at(index), 40));
    }
    ui::ViewPtr viewForTimelineAccessory(size_t, unsigned) override { return ui::make<ui::View>(); }
    ui::Size thumbSizeForIndex(size_t index) override {
        // Past the end it answers pastEndWidth instead of failing; the height is 77 in every case.
        return {index < widths.size() ? widths[index] : pastEndWidth, 77};
    }
    std::optional<std::string> keyForIndex(size_t index) override {
        if (index >= keys.size()) return std::nullopt;
        return keys[index];
    }
    // A linear search that returns the first matching index, or -1 when the key is absent.
    long indexForKey(const std::string& key) override {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return static_cast<long>(i);
        return -1;
    }
};
