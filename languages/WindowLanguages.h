#pragma once

class QMenu;
class Window;

// Detect Automatically and the Language submenu, appended to the menu.
void addLanguageCommands(Window *window, QMenu *syntaxMenu);

// The Custom Languages submenu: Import JSON Definition… and Remove All Custom Languages.
void addCustomLanguageCommands(Window *window, QMenu *syntaxMenu);
