// PLACEHOLDER: replaced by the languages work.
#include "app/Window.h"
void Window::createLanguageMenu() {}
void Window::reloadLanguages() {}
void Window::setEditorLanguage(Editor *, const QString &) {}
void Window::detectLanguageAutomatically() {}
void Window::importLanguageDefinition() {}
void Window::removeCustomLanguages() {}
