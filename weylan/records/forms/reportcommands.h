#pragma once

class TFrmMain;

// The main window's report commands: 统计报表设置 (D9) opens the report manager in design mode,
// 统计报表查询 (B5) in query mode.
void ConnectReportCommands(TFrmMain& main);
