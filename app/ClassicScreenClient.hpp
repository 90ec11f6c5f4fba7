#pragma once
// The classic main screen in the host's window: the screen runs the catalogue, the live stream and
// everything else itself; this only puts it on the window and takes the stream down at the end.
// Main thread only.

#include "host/Host.hpp"

#include <memory>

class KRViewController;

class ClassicScreenClient {
public:
    explicit ClassicScreenClient(host::Host& host);
    ~ClassicScreenClient();
    void start();
    // Drops the stream (joining its thread).
    void stop();

private:
    host::Host& host_;
    std::shared_ptr<KRViewController> controller_;
};
