# The floors of the tree, lowest first: each folder's sources include headers of its own floor and
# those below it only, so a service never reaches a screen nor the platform a service. The screens
# under mainscreen/ are layered among themselves as well: each names the ones beside it it stands on.
# Read by cmake/CheckFloors.cmake, which the build runs over the whole tree.
floors(platform services screens app)

floor(platform platform)
floor(resources platform)

floor(radio services)
floor(playback services)
floor(podcasts services)
floor(speakup services)

floor(radio/ui screens)
floor(podcasts/ui screens)
floor(speakup/ui screens)
floor(toolbar screens)
floor(mainscreen/timeline screens ONLY radio/ui)
floor(mainscreen/popup screens ONLY radio/ui mainscreen/timeline)
floor(mainscreen/drawer screens ONLY radio/ui speakup/ui mainscreen/timeline mainscreen/popup)
floor(mainscreen/classic screens ONLY radio/ui speakup/ui toolbar mainscreen/timeline)

floor(app app)
