#pragma once
// A screen that uses the floors it names and the services below: the check lets it be.

#include "mainscreen/timeline/KRTimelineRequest.hpp"
#include "playback/ReachesUp.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
