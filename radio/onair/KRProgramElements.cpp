/*
 * Builds the element list from on-air answers. parseProgrammes walks the programme objects and
 * collects, for each one, a Program marker and its parsed elements into one back-to-front buffer.
 * prepend reverses that buffer and puts it before the existing list in a single move. Elements
 * with the dropped play state are left out, and the walk stops at MaxProgrammes or MaxElements.
 */
#include "radio/onair/KRProgramElements.hpp"

#include "platform/Log.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <algorithm>
#include <iterator>

using platform::Value;
using N = NSDictionaryNotNull;

void KRProgramElements::parseProgrammes(const Value& programmes) {
    // Everything is gathered back to front and put in front of the list once: putting each
    // programme's elements in front as it comes costs the whole list again for every programme.
    KRProgramElementList backToFront;
    // A fresh list gives its first programme no marker; an existing list gives every programme
    // one. For example, with A(a1,a2) and B(b1) on a fresh list, the buffer [a1,a2,mB,b1] reversed
    // gives [b1,mB,a2,a1].
    bool listMade = elements.has_value();
    bool cut = false;
    size_t programmeCount = 0;
    size_t elementCount = 0;
    for (const Value& programme : programmes.array()) {
        if (!programme.isDictionary()) continue;
        // The bounds are checked before counting. For example, if the element bound is reached
        // during programme 3, programme 4 sets cut and ends the walk.
        if (programmeCount == MaxProgrammes || elementCount == MaxElements) {
            cut = true;
            break;
        }
        ++programmeCount;
        if (listMade) backToFront.push_back(programMarker(programme));
        listMade = true;
        const Value& elementArray = N::arrayIfNotNull(programme, "Elements");
        const size_t looked =
            appendElements(elementArray, programme, MaxElements - elementCount, backToFront);
        elementCount += looked;
        // looked also counts non-object entries, so a count below the array size means the room
        // ran out.
        cut = cut || looked < elementArray.size();
    }
    if (cut)
        platform::logf("On-air answer holds more than %zu programmes or %zu elements; the rest is left out",
                       MaxProgrammes, MaxElements);
    // With no programme objects on a fresh list, elements stays absent.
    if (listMade) prepend(std::move(backToFront));
}

void KRProgramElements::parseElementArray(const Value& elementArray, const Value& program) {
    KRProgramElementList backToFront;
    // No bound applies here, since the room is the whole array.
    appendElements(elementArray, program, elementArray.size(), backToFront);
    prepend(std::move(backToFront));
}

size_t KRProgramElements::appendElements(const Value& elementArray, const Value& program, size_t room,
                                         KRProgramElementList& out) {
    // Built once and shared by every element of the programme.
    const Value programInfo(NSDictionaryKRElementImage::programInfoDictionary(program));
    size_t looked = 0;
    for (const Value& object : elementArray.array()) {
        // Every entry looked at is counted, including non-objects and dropped elements.
        if (looked == room) break;
        ++looked;
        if (!object.isDictionary()) continue;
        auto element = std::make_shared<KRProgramElement>();
        element->parseElementDictionary(object, program, programInfo);
        if (element->playState != KRProgramElement::PlayStateDropped) out.push_back(std::move(element));
    }
    return looked;
}

void KRProgramElements::prepend(KRProgramElementList backToFront) {
    std::reverse(backToFront.begin(), backToFront.end());
    // The old elements are moved to follow the new ones.
    if (elements)
        backToFront.insert(backToFront.end(), std::make_move_iterator(elements->begin()),
                           std::make_move_iterator(elements->end()));
    elements = std::move(backToFront);
}

std::shared_ptr<KRProgramElement> KRProgramElements::programMarker(const Value& program) {
    auto marker = std::make_shared<KRProgramElement>();
    marker->elementType = "Program";
    marker->image = NSDictionaryKRElementImage::imageFromImagesKey(program);
    marker->programName = N::textIfNotNull(program, "Name");
    const Value& settings = N::dictionaryIfNotNull(program, "AppSettings");
    if (!settings.isNull()) marker->metadataUrl = N::textIfNotNull(settings, "ContentURL");
    return marker;
}

void KRProgramElements::addProgramElement(const Value& program) {
    if (!elements) return;
    insertElement(0, programMarker(program));
}

std::shared_ptr<KRProgramElement> KRProgramElements::playingElement() const {
    if (!elements) return nullptr;
    for (const auto& element : *elements) {
        // Returns the first on-air element in list order, which is the newest when several are on
        // air.
        if (element->playState == KRProgramElement::PlayStateOnAir) return element;
    }
    return nullptr;
}

void KRProgramElements::insertElement(size_t index, std::shared_ptr<KRProgramElement> element) {
    if (!elements) elements.emplace();
    // The index is clamped; for example, index 9 on a 3-item list appends at 3.
    index = std::min(index, elements->size());
    // Appended and rotated into place: g++ 12 sees a null dereference in vector::insert of shared_ptr.
    elements->push_back(std::move(element));
    // Rotating the appended last item down to index shifts the items after it right by one.
    std::rotate(elements->begin() + static_cast<std::ptrdiff_t>(index), elements->end() - 1, elements->end());
}
