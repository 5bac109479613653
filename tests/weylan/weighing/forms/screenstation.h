#pragma once
// A station for the weighing screen's tests: a temporary station folder, a fresh main database
// and hand-off database, the data module on them, a logged-in operator, a pinned clock, a
// recording speaker, and fake devices that count what the screen asks of the device side. With
// useFakePorts() the screen reads its scales through the station's own devices on fake serial
// channels instead.
#include "platform/db/datasetmodel.h"
#include "platform/speech/recordingspeaker.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/fakeserial.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/weighingdevices.h"
#include "weylan/weighing/weighingports.h"

#include <QtTest>
#include <array>
#include <memory>
#include <vector>
#include <optional>
#include <stdexcept>

namespace screentest {
inline const QDate kToday(2024, 3, 15);

// The value under `caption` in row `row` of a captioned grid.
inline QString gridValue(const DatasetModel* m, int row, const QString& caption)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->data(m->index(row, c)).toString();
    return QStringLiteral("<no column %1>").arg(caption);
}

// Devices that count what the screen asks of them. No scale is read: a take finds no current
// reading unless the test gives one.
struct FakeDevices final : WeighingDevices {
    int scalePortsOpened = 0, devicePortsOpened = 0, portsStopped = 0;
    QString failScalePorts;                     // openScalePorts throws this message
    std::array<std::optional<double>, 3> reading{};
    Speaker* speakerOf = nullptr;

    void openScalePorts(Display) override
    {
        ++scalePortsOpened;
        if (!failScalePorts.isEmpty())
            throw std::runtime_error(failScalePorts.toStdString());
    }
    void openDevicePorts() override { ++devicePortsOpened; }
    void stopPorts() override { ++portsStopped; }
    QString scaleProblem(int) const override { return {}; }
    std::optional<double> scaleReading(int scale) const override { return reading.at(size_t(scale)); }
    Speaker* speaker() const override { return speakerOf; }
};

struct Station {
    TestStation folder;
    TestDatabase db;
    TestDatabase handoff{TestDatabase::Kind::Handoff, DbKind::Sqlite, folder.path(QStringLiteral("DBAccessStandradWeight/bangdan.db"))};
    TDM dm;
    PinnedClock clock{QDateTime(kToday, QTime(9, 30, 0))};
    RecordingSpeaker speaker;
    FakeDevices fakeDevices;
    bool stationDevices = false;                                 // useStationDevices()
    std::vector<std::unique_ptr<StationWeighingDevices>> opened; // one set per screen, as the program does
    std::array<FakeSerialChannel*, 7> fake{};

    Station()
    {
        if (!db.ok() || !handoff.ok())
            return;
        dm.mainConnect.setConnectionString(db.connectionString());
        dm.mainConnect.open();
        dm.LocConnect.setConnectionString(handoff.connectionString());
        DM = &dm;
        CurOpNo = QStringLiteral("0101");
        CurOpName = QStringLiteral("张三");
        ScaleMode = QStringLiteral("1");
        InfraredOn = QStringLiteral("0");
        ScaleFrame1 = ScaleFrameState();
        ScaleFrame2 = ScaleFrameState();
        db.exec(QStringLiteral("delete from t_meun_gn_t where 操作员代码='0101'"));
        fakeDevices.speakerOf = &speaker;
    }
    ~Station()
    {
        opened.clear();
        WeighingPorts::setDefaultFactory({});
        StationConfig = TjlNodeStruct();
        DM = nullptr;
    }
    bool ok() const { return db.ok() && handoff.ok(); }
    // The devices of the next screen: the fakes, or after useStationDevices() a new set of the
    // program's own devices (the ports of StationConfig, made by WeighingPorts' default
    // factory) with the recording speaker.
    WeighingDevices& devices()
    {
        if (!stationDevices)
            return fakeDevices;
        opened.push_back(std::make_unique<StationWeighingDevices>(&speaker));
        return *opened.back();
    }
    void useStationDevices() { stationDevices = true; }
    QString error() const { return db.error() + handoff.error(); }

    // The program's own device side, with fake channels: scale 1 (and 2) send STX-framed ASCII
    // weights without decimals. `failOpen` makes port 1 refuse to open.
    void useFakePorts(const QString& failOpen = QString())
    {
        useStationDevices();
        StationConfig = TjlNodeStruct();
        for (int n = 1; n <= 2; ++n) {
            TjlPortStruct& p = StationConfig.Ports[size_t(n)];
            p.Port = QStringLiteral("COM%1").arg(n);
            p.Protocl = QStringLiteral("9600,None,8,1");
            p.TimeOut = QStringLiteral("50");
            p.ReadNum = 1;
            p.ReceiveNumber = 12;
            p.StartTag = 2;
            p.SpaceNumber = 1;
            p.ValidNumber = 6;
            p.Serial = true;
        }
        StationConfig.Ports[1].Decimal = 0;
        WeighingPorts::setDefaultFactory([this, failOpen](int n, QObject* parent) {
            fake[size_t(n)] = new FakeSerialChannel(parent);
            if (n == 1 && !failOpen.isEmpty())
                fake[size_t(n)]->failOpenWith(failOpen);
            return fake[size_t(n)];
        });
    }
    // The indicator of `scale` shows `weight` (whole kilograms) for five windows of two frames:
    // enough frames to confirm it in place of the weight on display.
    void indicatorShows(int scale, int weight) const
    {
        IndicatorFormat f;
        f.decimals = 0;
        QByteArray stream;
        for (int i = 0; i < 6; ++i)
            stream += IndicatorFrames::frame(f, weight);
        for (int window = 0; window < 5; ++window)
            fake[size_t(scale)]->deliverStream(stream);
    }

    void option(const QString& code, const std::optional<QString>& value) const
    {
        db.exec(QStringLiteral("delete from InforCode where Code='%1'").arg(code));
        if (value)
            QVERIFY(db.exec(QStringLiteral("insert into InforCode(Code, Name, Infor) values ('%1', 'x', '%2')").arg(code, *value)));
    }
    void grant(const QString& code) const
    {
        QVERIFY(db.exec(QStringLiteral("insert into t_meun_gn_t(允许, 功能名称, 代码, 操作员代码) values ('√', 'f', '%1', '0101')").arg(code)));
    }
    void ticket(const QString& number, const QString& date, const QString& plate, const QString& finished) const
    {
        QVERIFY(db.exec(QStringLiteral("insert into DICT_CZJL_first(磅单号, 称重日期, 称重时间1, 车号, 毛重, 是否完成) "
                                       "values ('%1', '%2', '%2 08:00:00', '%3', 32000, '%4')")
                            .arg(number, date, plate, finished)));
    }
};
}
