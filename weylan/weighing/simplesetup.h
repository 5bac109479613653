#pragma once
#include <QString>
#include <QStringList>

struct TjlPortStruct;

// The indicator presets and the simple port setup: a model name chooses the frame settings of
// a scale's port block from its preset file PortParams/<model>.Pam beside the program.
namespace IndicatorPresets {
// The models the simple setup offers, in list order; each has its preset file.
const QStringList& simpleModels();
// The preset list of the detailed setup: file names of PortParams, in list order.
const QStringList& detailedFiles();
// Every model with a preset: those of both lists, each once.
QStringList allModels();
// The model a preset file name stands for (the name without ".Pam").
QString modelOfFile(const QString& fileName);
// The preset file of a model.
QString fileOf(const QString& model);
// Reads the [PortParams] section of the model's preset into the frame settings of `block`
// (TimeOut, ReceiveNumber, StartTag, SpaceNumber, ValidNumber, StoreFormat, Serial, Protocl).
// A model not among `offered`, a missing file or key, or a key that is no integer gives the
// defaults (`protocol` for Protocl). The port, ReadNum and Decimal stay.
void import(const QString& model, const QStringList& offered, const QString& protocol, TjlPortStruct& block);
}

// What the simple setup shows and saves.
struct SimpleSetup {
    QString port1, port2;   // 主设备, 副设备
    QString model1, model2; // 议表类型
    bool use1 = true, use2 = false; // 显示主窗口, 显示副窗口

    // The setup as the station files hold it: the ports of blocks 1 and 2, [DB] meter1, meter2
    // and type of ConfigFile.ini (use2 when type is "2"). `typeFound` tells whether [DB] has a
    // type at all.
    static SimpleSetup read(bool* typeFound = nullptr);
    // 确认: refuses two scales on one port in two-scale mode; imports the presets of the scales
    // in use into port blocks 1 and 2, sets their ports, writes the port blocks, [DB] type,
    // meter1 and meter2 of ConfigFile.ini in one rewrite and [DB] type of LocPara.ini (put back
    // when ConfigFile.ini cannot be written), and only then switches the running ScaleMode. An
    // empty text on success, else what stopped it (nothing of the running setup changed then).
    //
    // With `shown` (the setup as the screen showed it), only what the operator changed is
    // written: a preset is imported only for a scale whose model he changed or that he has just
    // switched on, a port and a model name only when changed, meter2 only with its model or the
    // scale mode; a key the files already hold keeps its text. Without it, everything counts as
    // changed.
    QString save(const SimpleSetup* shown = nullptr) const;
};
