// PLACEHOLDER: replaced by the documents work.
#include "app/Window.h"
bool Window::saveEditor(Editor *, bool) { return false; }
