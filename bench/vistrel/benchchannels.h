#pragma once
// Four channels recording to AVI files and forwarding to one network viewer each, as a station
// does while it records: the compressed frames go to the forwarding layer, one viewer a channel
// reads them over the loopback.
#include "vistrel/capture/capturecard.h"
#include "vistrel/transmit/mediatransmit.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstring>
#include <memory>
#include <vector>

class ForwardedRecording {
public:
    // Starts the forwarding layer on a free port and channels 0..3 of `card` (opened here)
    // recording `size` MPEG-4 at 25 a second into `folder`. False with the reason in *error.
    bool start(CaptureCard& card, QSize size, const QString& folder, QString* error)
    {
        if (!m_tx.loadLibrary()) {
            *error = m_tx.errorString();
            return false;
        }
        m_tx.regNotifier([size](quintptr, const QString&, int, int ch, int, const char*, int, char* format, int* formatLength) -> uint8_t {
            if (ch < 0 || ch >= 4)
                return 2;
            const int32_t v[3] = {size.width(), size.height(), 1};
            std::memcpy(format, v, sizeof v);
            *formatLength = 12;
            return 0;
        });
        card.initSdk(CaptureCard::Vga);
        for (int c = 0; c < 4; ++c) {
            card.openDevice(c);
            card.regVidMpegPacketCallBack(c, [this](int ch, const CompressedFrame& f) {
                m_tx.writeVideo(ch, f.data, f.length, f.key ? 1 : 0, f.ticks90k);
            });
            card.regVidStreamDemand(c, [this](int ch) { return m_tx.streamDemand(ch); });
            card.setVidCapSize(c, size.width(), size.height());
            card.setVidCapFrameRate(c, 25, 0);
            card.startVideoCapture(c, 2, 2, QStringLiteral("%1/%2.avi").arg(folder).arg(c));
        }
        for (int c = 0; c < 4; ++c) {
            auto s = std::make_unique<QTcpSocket>();
            QTcpSocket* raw = s.get();
            QObject::connect(raw, &QTcpSocket::readyRead, [raw, this] { m_received += raw->readAll().size(); });
            raw->connectToHost(QHostAddress::LocalHost, m_tx.port());
            if (!raw->waitForConnected(5000)) {
                *error = raw->errorString();
                return false;
            }
            raw->write(QStringLiteral("GET /channel/%1 HTTP/1.1\r\n\r\n").arg(c + 1).toLatin1());
            m_viewers.push_back(std::move(s));
        }
        return true;
    }
    void stop(CaptureCard& card)
    {
        for (int c = 0; c < 4; ++c)
            card.stopVideoCapture(c);
        card.uninitSdk();
        m_tx.freeLibrary();
        m_viewers.clear();
    }
    // Bytes the viewers received.
    qint64 received() const { return m_received; }

private:
    MediaTransmit m_tx{0};
    std::vector<std::unique_ptr<QTcpSocket>> m_viewers;
    qint64 m_received = 0;
};
