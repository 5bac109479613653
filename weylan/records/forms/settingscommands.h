#pragma once

class Speaker;
class TFrmMain;

// The main window's station-settings commands: 系统参数设置 (D4) opens the system parameters,
// 语音提示设置 (D11) opens the voice-prompt texts,
// whose 语音测试 speaks through `speaker` (may be null; it outlives the main window).
void ConnectSettingsCommands(TFrmMain& main, Speaker* speaker);
