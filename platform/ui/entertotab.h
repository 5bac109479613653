#pragma once

class QKeyEvent;
class QWidget;

// Keyboard navigation of the data-entry forms: Enter moves on like Tab.
//  - combo box: with its list dropped down, Enter takes the highlighted entry and moves on; with
//    the list closed, Enter selects the first entry when nothing is chosen and drops the list down;
//  - check box: Enter toggles the box and moves on;
//  - edit, spin edit or radio button: Enter moves on;
//  - data grid: Tab leaves the grid instead of moving between its cells.
// Returns true when the key was used up (the control must not see it).
bool EnterToTab(QWidget* activeControl, QKeyEvent* key);

// A data-entry form's own key press (no control has the focus): routed to EnterToTab, and Enter
// never closes the form. True when the key was used up (the form's dialog must not see it).
bool EnterKeepsFormOpen(QWidget* form, QKeyEvent* key);

// The form previews the keys of its controls and routes them to EnterToTab.
void InstallEnterToTab(QWidget* form);

// Moves the focus from `from` to the next control of its window, as Tab does.
void FocusNextControl(QWidget* from);
