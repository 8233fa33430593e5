// PLACEHOLDER: replaced by the search work.
#include "app/Window.h"
void Window::goToLine() {}
void Window::goToSymbol() {}
