#pragma once
// Texts of the talk elements: news stories, editorial items and commercials, picked per element.

#include <cstddef>
#include <string>

namespace demo {

struct NewsStory {
    std::string title;
    std::string lead;
    std::string text;
    std::string slug;
};

struct EditorialItem {
    std::string title;
    std::string lead;
    std::string text;
    std::string slug;
};

struct Commercial {
    std::string customer;
    std::string name;
    std::string slug;
};

const NewsStory& newsStory(size_t pick);
const EditorialItem& editorialItem(size_t pick);
const Commercial& commercial(size_t pick);

} // namespace demo
