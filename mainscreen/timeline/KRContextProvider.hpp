#pragma once
// A view that carries the info-panel context of the element it shows.

#include <memory>

class KRInfoPanelContext;

class KRContextProvider {
public:
    virtual ~KRContextProvider() = default;
    virtual std::shared_ptr<KRInfoPanelContext> context() const = 0;
};
