#pragma once

class TFrmMain;

// The main window's layout commands: 页面设置 (D6) opens the page setup, 称重记录界面设置 (D8) the
// weighing-screen designer.
void ConnectLayoutCommands(TFrmMain& main);
