#pragma once

#include <cstdlib>
#include <memory>

// The view behind a weak outlet; a missing one ends the test program (a broken layout file).
template <class T> T& must(const std::shared_ptr<T>& view) {
    if (!view) std::abort();
    return *view;
}
