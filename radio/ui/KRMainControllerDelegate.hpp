#pragma once
// The interface now lives with the services that call it; this name stays for the screens that
// still include it from here.

#include "radio/catalogue/KRMainControllerDelegate.hpp"
