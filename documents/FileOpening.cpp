// PLACEHOLDER: replaced by the documents work.
#include "app/Window.h"
void Window::openFile(const QString &) {}
void Window::openFilesFromDialog() {}
