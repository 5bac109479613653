#pragma once

class WeighingDevices;

// The main window's command for the weighing screen: creates it on `devices`, shows it
// maximised and modal, and frees it when it closes.
void OpenWeighingScreen(WeighingDevices& devices);
