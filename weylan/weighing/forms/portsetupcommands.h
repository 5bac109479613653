#pragma once

class TFrmMain;

// The main window's port-setup commands: 串口通迅设置（简单） (D2) opens the simple setup,
// 串口通迅设置（详细） (D3, and its second entry) the detailed one.
void ConnectPortSetupCommands(TFrmMain& main);
