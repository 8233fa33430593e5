// PLACEHOLDER: replaced by the themes work.
#include "app/Window.h"
void Window::createThemeControls(QMenu *, QMenu *, QMenu *) {}
void Window::refreshTheme() {}
