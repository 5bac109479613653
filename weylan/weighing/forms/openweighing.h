#pragma once

// The main window's command for the weighing screen: creates it, shows it maximised and modal,
// and frees it when it closes.
void OpenWeighingScreen();
