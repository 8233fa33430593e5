#pragma once

class QMenu;
class Window;

// Choose Font…, Zoom In and Zoom Out, appended to the menu.
void addFontCommands(Window *window, QMenu *viewMenu);

// Highlight Active Row, Active Row Color… and Reset Active Row Color.
void addActiveRowCommands(Window *window, QMenu *customizeMenu);

// Reset Editor Font, which reaches every window.
void addResetFontCommand(Window *window, QMenu *viewMenu);
