#pragma once
#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "vistrel/transmit/forwardhub.h"

class ForwardServer;

// Network forwarding: viewers ask over HTTP on the forwarding port for a channel,
//   GET /channel/<n>?type=<request type>&text1=<text>&text2=<text>   (<n> from 1)
// and, when the request handler accepts, get that channel's compressed frames as an MPEG
// transport stream that a standard player opens. The handler's answer 2 gives "404 Not Found"
// (no such channel), any other refusal "503 Service Unavailable".
//
// The network work runs on a thread of its own. Load, free and the settings belong to the
// owner's thread; writeVideo/writeAudio are called by the capture threads and never wait for a
// viewer: every viewer has a bounded queue that, when the viewer falls behind, skips to the next
// key frame. A viewer silent past the request time-out is dropped.
class MediaTransmit {
public:
    static constexpr quint16 DefaultPort = 7000;

    // A viewer's request: client, port, channel (from 0), request type, request data and its
    // length; the handler fills the stream format (three 32-bit integers: width, height, codec
    // 1 MPEG4 / 4 XVID / 5 WMV9; at most 64 bytes) and its length and returns 0 to accept.
    // It runs on the forwarding thread.
    using RequestFn = ForwardHub::RequestFn;
    using Viewer = ForwardHub::Viewer;

    // `port`: the forwarding port ([Settings] of Vistrel.ini, 7000 by default; 0 takes a free
    // port, for tests).
    explicit MediaTransmit(quint16 port = DefaultPort);
    ~MediaTransmit();
    MediaTransmit(const MediaTransmit&) = delete;
    MediaTransmit& operator=(const MediaTransmit&) = delete;

    void setRequestTimeOut(int ms) { m_hub.timeOutMs = ms; }
    int requestTimeOut() const { return m_hub.timeOutMs; }

    // Starts listening on the forwarding port on every address. False when the port cannot be
    // bound: errorString() then names the port and the reason ("forwarding port 7000: ..."),
    // nothing is thrown and the caller goes on without forwarding.
    bool loadLibrary();
    // The same on `port` (which becomes the forwarding port).
    bool loadLibrary(quint16 port, int reserved = 0);
    bool loaded() const;
    // The port listened on (the free port taken for 0), 0 when not loaded.
    quint16 port() const;
    QString errorString() const { return m_error; }
    void regNotifier(RequestFn fn);
    // Drops every viewer, stops listening and drops the handler; safe when not loaded.
    void freeLibrary();

    // A compressed frame of channel `ch` (from 0), handed over unchanged; dropped at once when
    // nobody watches the channel. `ticks90k`: when the frame was taken, in 90 kHz ticks of the
    // capture clock (its frame slot), so the stream's time stamps advance at the capture's rate;
    // without it, the time of the hand-over.
    void writeVideo(int ch, const char* data, int length, int keyFrame, qint64 ticks90k);
    void writeVideo(int ch, const char* data, int length, int keyFrame);
    // What the capture of channel `ch` is asked to make: 0 nothing (nobody watches it), 1 its
    // frames, 2 its frames starting at once with a key frame (a viewer has just joined).
    int streamDemand(int ch) { return m_hub.demand(ch); }
    // Video frames handed over since construction (watched or not).
    qint64 videoFramesOffered() const { return m_videoFrames.load(std::memory_order_relaxed); }
    // Whether channel `ch` has sound: its viewers' streams then carry a sound track from the
    // start (the sound is compressed only while somebody watches, so it cannot tell by itself).
    void setChannelAudio(int ch, bool on) { m_hub.setAudio(ch, on); }
    // Whether anybody watches channel `ch` (asking changes nothing): the sound is compressed
    // for the network only then.
    bool watched(int ch) const { return m_hub.watched(ch); }
    // A compressed sound frame (MP2) of channel `ch`, handed over unchanged; `ticks90k` as for
    // the pictures (without it, the time of the hand-over). Its viewers' streams carry it from
    // their first key frame on; it is sent with the next picture (at the latest 100 ms later).
    void writeAudio(int ch, const char* data, int length, qint64 ticks90k);
    void writeAudio(int ch, const char* data, int length);

    // The viewers being sent a stream, with what they were sent and what they missed.
    QVector<Viewer> viewers() const { return m_hub.viewers(); }

private:
    quint16 m_port;
    ForwardHub m_hub;
    QThread m_thread;
    mutable std::mutex m_serverLock; // guards m_server against the capture threads' wake-ups
    ForwardServer* m_server = nullptr;
    quint16 m_boundPort = 0;
    QString m_error;
    std::atomic<qint64> m_videoFrames{0};
};
