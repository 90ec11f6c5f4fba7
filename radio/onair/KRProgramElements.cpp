#include "radio/onair/KRProgramElements.hpp"

#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <algorithm>
#include <iterator>

using platform::Value;

void KRProgramElements::parseElementArray(const Value& elementArray, const Value& program) {
    if (!elements) {
        elements.emplace();
        elements->reserve(elementArray.size());
    }
    // Each element goes in front of the ones before it: built back to front, then the old list.
    const Value programInfo(NSDictionaryKRElementImage::programInfoDictionary(program));
    KRProgramElementList fresh;
    fresh.reserve(elementArray.size() + elements->size());
    for (const Value& object : elementArray.array()) {
        if (!object.isDictionary()) continue;
        auto element = std::make_shared<KRProgramElement>();
        element->parseElementDictionary(object, program, programInfo);
        if (element->playState != KRProgramElement::PlayStateDropped) fresh.push_back(std::move(element));
    }
    std::reverse(fresh.begin(), fresh.end());
    fresh.insert(fresh.end(), std::make_move_iterator(elements->begin()),
                 std::make_move_iterator(elements->end()));
    *elements = std::move(fresh);
}

void KRProgramElements::addProgramElement(const Value& program) {
    if (!elements) return;
    auto marker = std::make_shared<KRProgramElement>();
    marker->elementType = "Program";
    marker->image = NSDictionaryKRElementImage::imageFromImagesKey(program);
    marker->programName = NSDictionaryNotNull::textIfNotNull(program, "Name");
    const Value& settings = NSDictionaryNotNull::dictionaryIfNotNull(program, "AppSettings");
    if (!settings.isNull()) marker->metadataUrl = NSDictionaryNotNull::textIfNotNull(settings, "ContentURL");
    insertElement(0, std::move(marker));
}

std::shared_ptr<KRProgramElement> KRProgramElements::playingElement() const {
    if (!elements) return nullptr;
    for (const auto& element : *elements) {
        if (element->playState == KRProgramElement::PlayStateOnAir) return element;
    }
    return nullptr;
}

void KRProgramElements::insertElement(size_t index, std::shared_ptr<KRProgramElement> element) {
    if (!elements) elements.emplace();
    index = std::min(index, elements->size());
    // Appended and rotated into place: g++ 12 sees a null dereference in vector::insert of shared_ptr.
    elements->push_back(std::move(element));
    std::rotate(elements->begin() + static_cast<std::ptrdiff_t>(index), elements->end() - 1, elements->end());
}
