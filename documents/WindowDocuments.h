#pragma once

class Editor;
class QMenu;
class QString;
class Window;

// Open…, Open Recent, Reopen Tabs at Start, Save and Save As…, appended to the menu.
void addDocumentCommands(Window *window, QMenu *fileMenu);

// The tab for a document about to be shown: the window's first, untitled
// tab while nothing has been done with it, otherwise a new tab.
Editor *tabForDocument(Window *window);

// Opens the file as Window::openFile does, without telling anyone when it
// cannot and without recording it among the recent files: the editor that
// shows it, or null when the file is gone or refused.
Editor *openFileQuietly(Window *window, const QString &path);
