#pragma once

class TFrmMain;

// The main window's port-setup commands: 串口通迅设置（简单） (D2) opens the simple setup.
void ConnectPortSetupCommands(TFrmMain& main);
