#pragma once
// A view controller with nothing of its own.

#include "ui/ViewController.hpp"

class KRBrowserViewController : public ui::ViewController {
public:
    std::string className() const override { return "KRBrowserViewController"; }
};
