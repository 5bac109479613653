#pragma once
#include <QString>
#include <functional>
#include <optional>

class Speaker;
class Tfmweight_check_bf;

// Where the weighing screen hands over to the code that drives its serial devices and to the
// screens it opens but does not own. Each hook may be empty (nothing happens). An exception a
// hook raises is shown in the default error box and the screen goes on with its next step.
struct WeighingScreenHooks {
    // While the screen is created: opens scale 1's port, and scale 2's in two-scale mode; the
    // readings go into the edits Edit14 and Edit17.
    std::function<void(Tfmweight_check_bf&)> openScalePorts;
    // While the screen is shown: re-arms the automatic weighing of both scales.
    std::function<void(Tfmweight_check_bf&)> armAutoWeighing;
    // While the screen is shown: opens the card-reader and control-box ports that are switched on.
    std::function<void(Tfmweight_check_bf&)> openDevicePorts;
    // When the screen closes: stops all six ports (called again by the close itself; must be
    // harmless on stopped ports).
    std::function<void(Tfmweight_check_bf&)> stopPorts;

    // Why scale 1 or 2 gives no weight to take ("" while it is read): its port did not open,
    // was lost, or sends no readable weight. Empty hook: every scale counts as read.
    std::function<QString(Tfmweight_check_bf&, int scale)> scaleProblem;
    // The current reading of scale 1 or 2 for a take: nothing when the indicator has given no
    // readable weight for two windows (the display may still show an older one). Empty hook:
    // the take reads the scale's display.
    std::function<std::optional<QString>(Tfmweight_check_bf&, int scale)> scaleReading;
    // After a save: the barriers are raised again for the next vehicle (control boxes).
    std::function<void(Tfmweight_check_bf&)> reopenBarriers;
    // The program's one speaker for the save prompts (nullptr: nothing is spoken).
    Speaker* speaker = nullptr;

    // Screens opened modally by the tool bar.
    std::function<void()> queryDialog;      // 查找
    std::function<void()> columnChooser;    // 筛选
    std::function<void()> storedTareScreen; // 皮重查询设置
};

// The one set of hooks of the program, filled in when the program starts (and by tests).
WeighingScreenHooks& WeighingHooks();
// The program's own hooks: the scale and device ports of the screen (tests that replaced
// hooks put these back).
void RestoreDefaultWeighingHooks();
