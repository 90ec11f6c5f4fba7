#pragma once
// The native layer: a GtkFixed that is never the target of the pointer itself, so that clicks
// between its widgets reach the drawn tree under it.

typedef struct _GtkWidget GtkWidget;

namespace host {

GtkWidget* newNativeLayer();

} // namespace host
