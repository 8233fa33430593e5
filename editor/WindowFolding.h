#pragma once

class QMenu;
class Window;

// Fold Current Block, Fold All Blocks and Unfold All, appended to the menu;
// the status bar's Unfold and Edit button unfolds too.
void addFoldingCommands(Window *window, QMenu *viewMenu);
