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
    // The service is asked for 8 or 10 items, and a day of programmes is a few dozen with a few dozen
    // elements each. An answer that holds more is not one to show; these bounds keep its parse, on
    // the main loop, to a few milliseconds. Further programmes and elements are left out.
    static constexpr size_t MaxProgrammes = 1000;
    static constexpr size_t MaxElements = 10000;

    // Absent until the first parseElementArray().
    std::optional<KRProgramElementList> elements;

    // For each programme object in order, addProgramElement() and parseElementArray() of its
    // "Elements", in one pass over the list, up to the bounds above.
    void parseProgrammes(const platform::Value& programmes);
    void parseElementArray(const platform::Value& elementArray, const platform::Value& program);
    // Puts a "Program" marker for a programme object at the front (nothing while the list is absent).
    void addProgramElement(const platform::Value& program);
    std::shared_ptr<KRProgramElement> playingElement() const;
    // Inserts at index (at most the end), making the list when it is absent.
    void insertElement(size_t index, std::shared_ptr<KRProgramElement> element);

private:
    // Appends the array's element objects in order, at most `room` of them looked at; returns how many.
    static size_t appendElements(const platform::Value& elementArray, const platform::Value& program,
                                 size_t room, KRProgramElementList& out);
    static std::shared_ptr<KRProgramElement> programMarker(const platform::Value& program);
    // Puts `backToFront`, reversed, in front of the list (making it).
    void prepend(KRProgramElementList backToFront);
};
