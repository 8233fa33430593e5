// PLACEHOLDER: replaced by the documents work.
#include "app/Window.h"
#include "documents/RecentFiles.h"
void addRecentFile(const QString &) {}
void Window::refreshRecents(QMenu *) {}
