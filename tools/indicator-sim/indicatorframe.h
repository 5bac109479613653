#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The frame an indicator sends continuously, described by the same settings a station uses
// to read it: a start byte, SpaceNumber bytes, ValidNumber weight bytes, then filler up to the
// frame length and an end byte.
struct IndicatorFormat {
    std::uint8_t startTag = 2;   // STX
    int spaceNumber = 1;         // bytes between the start byte and the weight: a sign, then '0'
    int validNumber = 6;         // weight bytes
    int storeFormat = 0;         // 0 ASCII digits, 1 BCD (two digits a byte)
    bool serial = true;          // false: the weight text is sent in reverse order
    int decimals = 3;            // digits after the implied decimal point
    bool point = false;          // ASCII: the weight text carries its decimal point
    int frameLength = 0;         // whole frame in bytes; 0: start + space + weight + end byte
    int endByte = 0x0D;          // last byte of the frame; -1: none
};

namespace IndicatorFrames {
// The weight text an indicator shows for `weight` (before any reversing): ValidNumber
// characters (ASCII) or 2 x ValidNumber digits (BCD), zero-padded on the left; a negative
// weight carries "-" in its first place (ASCII). A weight too long for the field keeps its
// last digits.
QString weightText(const IndicatorFormat& f, double weight);
// One whole frame.
QByteArray frame(const IndicatorFormat& f, double weight);
// The frame length frame() makes.
int frameLength(const IndicatorFormat& f);
// Checks a format; an empty text when it can be sent, else why not.
QString check(const IndicatorFormat& f);
}
