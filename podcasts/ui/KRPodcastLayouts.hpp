#pragma once
// Makes the toolkit classes the podcast browser's layout file names known to the loader (a grid
// with a vertical flow layout, a list, a segment control with the browser's three pages, a
// spinner), and sizes the grid's items for the device.

#include "ui/CollectionViewLayout.hpp"

void registerPodcastLayoutClasses();
void configureGridLayout(ui::FlowLayout& layout);
