#pragma once

class TFrmMain;

// The main window's four statistics commands of the packaging line, named by their screens:
// Tfmlhccmxcx, Tfmlhgzl, Tfmlhccl and Tfmlhcpccl; each screen is created, shown modally and freed.
void ConnectPackagingStatsCommands(TFrmMain& main);
