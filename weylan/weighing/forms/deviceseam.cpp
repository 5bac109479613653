/*
 * Supplies the program's default weighing-screen hooks and keeps one shared hooks object. The
 * default hooks fill only the scale and device ports, the scale problem and reading, and the
 * stored-tare screen; the other hooks stay empty. The ports object is found as a direct child of
 * the screen, created by the first openScalePorts call, and reused by later calls. The other port
 * hooks do nothing until it exists.
 */
#include "weylan/weighing/forms/deviceseam.h"

#include "platform/ui/modal.h"
#include "weylan/weighing/scalereader.h"
#include "weylan/weighing/weighingports.h"
#include "weylan/weighing/forms/unitpizong.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {
std::function<void(const QString&)> showIn(QLineEdit* edit)
{
    // The QPointer makes a reading that arrives after the edit is destroyed do nothing.
    QPointer<QLineEdit> e(edit);
    return [e](const QString& reading) {
        if (e)
            e->setText(reading);
    };
}

WeighingPorts* portsOf(Tfmweight_check_bf& screen)
{
    return screen.findChild<WeighingPorts*>(QString(), Qt::FindDirectChildrenOnly);
}

// The screen's serial devices: one ports object per screen, living as long as the screen.
WeighingScreenHooks defaultHooks()
{
    WeighingScreenHooks h;
    h.openScalePorts = [](Tfmweight_check_bf& screen) {
        WeighingPorts* ports = portsOf(screen);
        // Displays are attached only when the ports are created; later calls just clear the
        // receive states and reopen the scale ports.
        if (!ports) {
            ports = new WeighingPorts(&screen);
            ports->setDisplay(1, showIn(screen.Edit14()));
            ports->setDisplay(2, showIn(screen.Edit17()));
        }
        ports->ClearReceiveStates();
        ports->OpenScalePorts();
    };
    h.openDevicePorts = [](Tfmweight_check_bf& screen) {
        if (WeighingPorts* ports = portsOf(screen))
            ports->OpenDevicePorts();
    };
    h.stopPorts = [](Tfmweight_check_bf& screen) {
        if (WeighingPorts* ports = portsOf(screen))
            ports->StopAll();
    };
    h.scaleProblem = [](Tfmweight_check_bf& screen, int scale) -> QString {
        WeighingPorts* ports = portsOf(screen);
        ScaleReader* r = ports ? ports->reader(scale) : nullptr;
        // Without ports or a reader the scale counts as not read, with the fixed text 串口没有打开.
        return r ? r->problem() : QStringLiteral("串口没有打开");
    };
    h.scaleReading = [](Tfmweight_check_bf& screen, int scale) -> std::optional<QString> {
        WeighingPorts* ports = portsOf(screen);
        ScaleReader* r = ports ? ports->reader(scale) : nullptr;
        return r ? r->freshReading() : std::nullopt;
    };
    h.storedTareScreen = [] {
        Tfmunitpizong f(QApplication::activeWindow());
        Modal::exec(f);
    };
    return h;
}
}

WeighingScreenHooks& WeighingHooks()
{
    // Built from defaultHooks on first use and shared by every later caller.
    static WeighingScreenHooks hooks = defaultHooks();
    return hooks;
}

void RestoreDefaultWeighingHooks()
{
    // defaultHooks leaves the speaker null, so the current one is kept across the reset.
    Speaker* speaker = WeighingHooks().speaker;
    WeighingHooks() = defaultHooks();
    WeighingHooks().speaker = speaker;
}
