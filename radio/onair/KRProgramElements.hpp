#pragma once
// The ordered element list of one on-air answer. Each parse puts its elements in front of the
// earlier ones, in reverse order, so the newest programme's newest element comes first.

#include "radio/onair/KRProgramElement.hpp"

#include <memory>
#include <optional>
#include <vector>

using KRProgramElementList = std::vector<std::shared_ptr<KRProgramElement>>;

class KRProgramElements {
public:
    // Absent until the first parseElementArray().
    std::optional<KRProgramElementList> elements;

    void parseElementArray(const platform::Value& elementArray, const platform::Value& program);
    // Puts a "Program" marker for a programme object at the front (nothing while the list is absent).
    void addProgramElement(const platform::Value& program);
    std::shared_ptr<KRProgramElement> playingElement() const;
    // Inserts at index (at most the end), making the list when it is absent.
    void insertElement(size_t index, std::shared_ptr<KRProgramElement> element);
};
