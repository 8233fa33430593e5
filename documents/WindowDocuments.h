#pragma once

class QMenu;
class Window;

// Open…, Save and Save As…, appended to the menu.
void addDocumentCommands(Window *window, QMenu *fileMenu);
