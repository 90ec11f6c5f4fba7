#pragma once
// A service header that reaches up into the screens: the floor check must refuse it.

#include "platform/RunLoop.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
