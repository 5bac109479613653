#pragma once
#include <QByteArray>

// A viewer's request for a channel's stream, as it comes over HTTP:
//   GET /channel/<n>?type=<request type>&text1=<text>&text2=<text> HTTP/1.1
// <n> counts channels from 1 and is exactly one of 1 to 4 (any other path is not found); type defaults to 0 and the texts to empty; the texts are handed
// on to the request handler, not interpreted.
class StreamRequest {
public:
    enum Result { Incomplete, Ok, BadRequest, NotFound };
    // Longest request head taken; a longer one is a bad request.
    static constexpr int MaxHead = 8192;
    static constexpr int MaxChannel = 4;

    // Reads the request head received so far.
    static Result parse(const QByteArray& received, StreamRequest* out);

    int channel = 0; // as the viewer wrote it (1 = the first channel)
    int type = 0;
    QByteArray text1, text2;

    // The two texts as the request handler gets them: two halves of equal length, one behind
    // the other, each zero-terminated and zero-padded.
    QByteArray data() const;
};
