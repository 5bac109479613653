#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "platform/base/textcodec.h"
#include "weylan/weighing/scaleframe.h"
#include "weylan/weighing/weighingstate.h"

class DbConnection;
class LaneClock;
class SerialChannel;
struct TjlPortStruct;

// Card readers (port 3 at side 1, port 4 at side 2). A reader sends a card number as one burst
// of bytes with no start or end byte; the serial layer hands it over in chunks of 8, so a read
// is assembled here until the line is idle: a card longer than 8 bytes is never split.
namespace CardReading {

// A read keeps at most this many bytes (a reader's buffer); the rest of a longer burst is cut.
constexpr int kReadBuffer = 50;

// Assembles one read from receive chunks. A chunk shorter than 8 bytes means the line went
// idle (the serial layer delivers short chunks only then): the read is complete. A read whose
// last chunk had exactly 8 bytes is completed by flush() once the line stayed idle.
class Framer {
public:
    // The completed read, when this chunk completes one.
    std::optional<QByteArray> push(const QByteArray& chunk);
    // The line stayed idle: the read begun (nothing when none).
    std::optional<QByteArray> flush();
    bool pending() const { return m_started; }
    void clear();

private:
    QByteArray m_read;
    bool m_started = false;
};

// The text of a card number's bytes in the encoding of the station's card readers, blanks
// around removed; nothing when the bytes are not plain text: a byte that does not decode, a
// character cut off at the end, a control or other invisible character. The card number is shown,
// looked up and stored as this text; the port setup's card monitor shows it the same way.
std::optional<QString> cardText(const QByteArray& bytes, TextCodec::Encoding encoding);

// The encoding of the station's card readers: LocPara.ini [DB] CardEncoding, "UTF-8" for readers
// that send UTF-8; GB18030 (which holds GBK) when the key is missing or names anything else.
TextCodec::Encoding cardEncoding(const QString& locParaFile);

// What a read gives, for the port block of its reader (only ReceiveNumber and ValidNumber are
// used).
struct CardNumber {
    enum class Kind {
        Card,      // `number` is the card number (first ValidNumber bytes as text, trimmed)
        Empty,     // no card number (ReceiveNumber above 50, or blanks): never looked up
        TooShort,  // fewer bytes than ValidNumber: refused
        NotText,   // the first ValidNumber bytes are not plain text (cardText): never looked up
    };
    Kind kind = Kind::Empty;
    QString number;
    QByteArray bytes; // the card number's bytes (the first ValidNumber bytes of the read)
};
CardNumber cardNumberOf(const QByteArray& read, const TjlPortStruct& block,
                        TextCodec::Encoding encoding = TextCodec::Encoding::Gb18030);

// A card is ignored while an automatically weighed vehicle is still on scale 1: its AutoFlag
// is Weighed and its display (trimmed; empty counts as 0) reads above 0.
bool vehicleStillOnScale1(const QString& scale1Display, AutoFlagState scale1AutoFlag);

// The plate of the plan bound to `card` (dict_jhgl 卡号, bound); nothing when no plan has it.
// `card` must not be empty. Database errors pass up.
std::optional<QString> planPlateOf(DbConnection& c, const QString& card);

// The device-log lines of refused reads.
QString emptyCardLine(LaneSide reader);                                  // "1号读卡器：卡号为空，未查询计划"
QString shortReadLine(LaneSide reader, int bytes, int validNumber);      // "...读到3字节，卡号应有6字节，已忽略"
QString noPlanLine(LaneSide reader, const QString& card);                // "...卡号“X”没有计划"
QString notTextLine(LaneSide reader, const QByteArray& bytes, TextCodec::Encoding encoding);
                                                                     // "...卡号不是GB18030文字（BE A9 FF），未查询计划"

}  // namespace CardReading

// One card reader's port: chunks in, whole reads out (cardRead). The idle wait after an
// 8-byte chunk runs on the lane's clock.
class CardReaderPort : public QObject {
    Q_OBJECT
public:
    CardReaderPort(LaneSide reader, LaneClock& clock, QObject* parent = nullptr);
    LaneSide reader() const { return m_reader; }
    void setPort(SerialChannel* port);
    // The idle wait after a full chunk (default: three times the port's idle gap).
    void setIdleWait(int ms) { m_idleWaitMs = ms; }
    int idleWait() const;
    // One receive event of the port.
    void receive(const QByteArray& chunk);

signals:
    void cardRead(LaneSide reader, const QByteArray& read);

private:
    LaneSide m_reader;
    LaneClock& m_clock;
    QPointer<SerialChannel> m_port;
    QMetaObject::Connection m_connection;
    CardReading::Framer m_framer;
    int m_idleWaitMs = -1;
    quint64 m_generation = 0;
};
