#pragma once

class QFileSystemWatcher;
class Window;

// The window's watcher of its tabs' files, wired to the window.
QFileSystemWatcher *createFileWatcher(Window *window);
