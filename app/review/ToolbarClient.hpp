#pragma once
// The classic screen's toolbar alone, with one tab open over a plain content panel, showing what
// the headless client's selected channel has on air (or, with an element type, the newest timeline
// entry of that type). For reviews and screenshots of the panels. Main thread only.

#include "HeadlessClient.hpp"
#include "host/Host.hpp"

#include <memory>
#include <string>

class KRDragToolbar;

class ToolbarClient : public std::enable_shared_from_this<ToolbarClient> {
public:
    ToolbarClient(host::Host& host, std::shared_ptr<HeadlessClient> client, int tab, std::string elementType);
    void start();

private:
    void build();
    void refresh();

    host::Host& host_;
    std::shared_ptr<HeadlessClient> client_;
    int tab_;
    std::string elementType_;
    std::shared_ptr<KRDragToolbar> toolbar_;
    std::string shown_;
};
