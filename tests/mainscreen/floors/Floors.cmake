# A small tree of floors for the check's own test.
floors(platform services screens)
floor(platform platform)
floor(playback services)
floor(radio/ui screens)
floor(mainscreen/timeline screens ONLY radio/ui)
floor(mainscreen/drawer screens ONLY radio/ui mainscreen/timeline)
