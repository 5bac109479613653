#pragma once
#include "weylan/core/stationdisks.h"

class TFrmMain;

// The main window's watch over the station's disks (StationDisks over the data module's main
// and hand-off connections): checked at once, and when a disk is nearly full or weighings wait
// for their photos a notice says so (objectName "diskNotice"; it blocks nothing and is shown once
// a run); then every StationDisks::CheckIntervalMs the status line (TFrmMain::setDiskStatus)
// shows what stands, and clears once there is room again.
void WatchStationDisks(TFrmMain& main);
