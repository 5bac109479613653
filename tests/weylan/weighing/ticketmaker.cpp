/*
 * Builds real tickets for tests by going through TicketSave, and reads printed PDFs back as text.
 * request fills a first-phase save request with fixed test values around a plate and its weights.
 * firstWeighing saves that request with no tare, which gives an open ticket. secondWeighing first
 * asks VehicleIdentification for the plate's phase and open ticket key, then saves the finishing
 * weighing. addPhotos writes one single-colour JPEG per entry of photoColours into the ticket's
 * picture columns, and pdfText runs the external pdftotext tool.
 */
#include "tests/weylan/weighing/ticketmaker.h"

#include "platform/db/dbconnection.h"
#include "weylan/weighing/vehicleidentification.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>

// Only the plate and weights come from the caller. setWeights checks the gross and tare texts, and
// any complaint it returns stops the whole test process with qFatal, so a bad weight never reaches
// a save.
TicketSave::Request TicketMaker::request(const QString& plate, const QString& gross, const QString& tare)
{
    TicketSave::Request r;
    r.phase = WeighPhase::First;
    r.scaleNo = ScaleNo::One;
    r.operatorName = QStringLiteral("张三");
    r.operatorNo = QStringLiteral("0001");
    r.stationNo = QStringLiteral("1");
    r.weightDecimals = 2;
    r.weightUnitText = QStringLiteral("kg");
    r.ticket.plate = plate;
    r.ticket.gross = gross;
    r.ticket.tare = tare;
    r.ticket.goodsName = QStringLiteral("煤");
    r.ticket.supplier = QStringLiteral("东山煤矿");
    r.ticket.receiver = QStringLiteral("西河电厂");
    r.ticket.unitPrice = QStringLiteral("0.5");
    if (const QString bad = r.setWeights(gross, tare); !bad.isEmpty())
        qFatal("%s", qPrintable(bad));
    return r;
}

const QList<QColor>& TicketMaker::photoColours()
{
    // Built once and shared by every caller. The list order decides the column: index 0 goes to
    // 图片1, index 3 to 图片4.
    static const QList<QColor> colours = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(30, 60, 200), QColor(220, 200, 20)};
    return colours;
}

QByteArray TicketMaker::jpeg(const QColor& colour)
{
    // Size and format are fixed, so pictures differ only by their fill colour.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

TicketSave::Outcome TicketMaker::firstWeighing(DbConnection& main, const QString& plate, const QString& gross)
{
    // No hand-off database is passed to the save.
    return TicketSave(main, nullptr, nullptr).save(request(plate, gross, QString()));
}

TicketSave::Outcome TicketMaker::secondWeighing(DbConnection& main, const QString& plate, const QString& gross,
                                                const QString& tare)
{
    // Identification runs before the save because it supplies the phase and the key of the plate's
    // open ticket. The request carries that key as openTicketKey, and the key stays empty when
    // none is found.
    const VehicleIdentification::Outcome id = VehicleIdentification::identify(main, WeighMode::TwoWeighings, plate, true);
    TicketSave::Request r = request(plate, gross, tare);
    r.phase = id.phase;
    r.openTicketKey = id.loadKey ? QString::number(*id.loadKey) : QString();
    // the screen's amounts: the whole net weight settled at the unit price
    const double net = gross.toDouble() - tare.toDouble();
    r.ticket.settlement = QString::number(net);
    r.ticket.amount = QString::number(net * r.ticket.unitPrice.toDouble());
    return TicketSave(main, nullptr, nullptr).save(r);
}

bool TicketMaker::addPhotos(DbConnection& main, const QString& ticketNo)
{
    // Runs one update per colour, in order. The first update that fails, or that touches other
    // than exactly one row, returns false and leaves the earlier columns already written.
    for (int i = 0; i < photoColours().size(); ++i) {
        QSqlQuery q(main.db());
        // The column name is built from the index: i = 0 gives 图片1.
        q.prepare(QStringLiteral("update DICT_CZJL_first set 图片%1=? where 磅单号=?").arg(i + 1));
        q.addBindValue(jpeg(photoColours()[i]));
        q.addBindValue(ticketNo);
        if (!q.exec() || q.numRowsAffected() != 1)
            return false;
    }
    return true;
}

QString TicketMaker::pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 30 seconds. A timeout, a process that never started or a non-zero exit code all
    // give an empty string.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
