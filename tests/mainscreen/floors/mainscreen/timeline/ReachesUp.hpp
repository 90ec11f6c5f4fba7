#pragma once
// A timeline header that reaches up into a screen: the floor check must refuse it.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/timeline/KRTimelineRequest.hpp"
