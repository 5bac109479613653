#pragma once

class TFrmMain;

// The main window's packaging commands other than the data screens: the product file import,
// the archive, delete-marked and clear commands, and the outside report program's two entries.
void ConnectPackagingCommands(TFrmMain& main);
