#pragma once
// Makes the main screens' own view classes known to the layout files, by their class names, each
// built as its file expects it (a scroller with its collection view, a configured bottom bar).
// Call once before loading a main screen's layout file.

void registerMainScreenLayoutClasses();
