// PLACEHOLDER: replaced by the editing-aids work.
#include "app/Window.h"
void Window::selectLine() {}
void Window::chooseEditorFont() {}
void Window::zoomIn() {}
void Window::zoomOut() {}
void Window::resetEditorFont() {}
void Window::chooseActiveRowColor() {}
void Window::resetActiveRowColor() {}
