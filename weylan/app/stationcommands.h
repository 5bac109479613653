#pragma once

class Speaker;
class TFrmMain;

// The commands of the main window whose screens live in the other layers. Each is set with
// TFrmMain::setCommand(name, handler), name being the menu code ("B1") or the name of a command
// without a menu item (TFrmMain::HiddenCommandNames()); a modal screen is opened as
//   main.setCommand("C16", [&main] { Tfmunitpizong f(&main); Modal::exec(f); });
// `speaker` is the program's one speaker (the weighing screen's prompts, the voice-prompt test).
void ConnectStationCommands(TFrmMain& main, Speaker& speaker);
