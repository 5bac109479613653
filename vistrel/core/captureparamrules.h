#pragma once
#include <QSize>
#include <QString>
#include <QStringList>

// What the capture-parameter dialog accepts, and how its choices map onto a channel's record.
namespace CaptureParamRules {
// The numeric fields of the dialog with their limits.
enum Field { Width, Height, FrameRate, FileSwitch, BitRate, KeyFrame, XvidQuality, FieldCount };

struct Limits {
    int minimum;
    int maximum;
};
// Width 4..422, height 4..316, frame rate 0..30 (0: the source's own rate), bit rate
// 0..10000000, XVID quality 0..31, file-switch interval 0..MaxFileSwitchSeconds (0: off);
// key-frame interval any integer.
Limits limits(Field f);
// The longest file-switch interval whose milliseconds a timer can hold (about 24 days).
constexpr int MaxFileSwitchSeconds = 2147483;
// The longest capture file path (characters).
constexpr int MaxPathLength = 259;

// The standard message for a number outside its limits.
QString rangeMessage(const Limits& l);
// The standard message for a text that is no integer.
QString integerMessage();
// Reads the text of field `f`: true with *value set, or false with the message to show.
bool parse(Field f, const QString& text, int* value, QString* message);

// Capture-mode combo: items 捕获无效, 原始流回调, MPEG4的数据流, XVID的数据流, WMV9数据流; the
// last item stands for mode 6.
QStringList captureModeItems();
int captureModeOfItem(int item);
int itemOfCaptureMode(int mode); // -1 for a mode the combo does not offer
// MPEG video and audio modes: 存为MPEG4数据格式文件, MPEG4数据格式回调, 存为…并回调.
QStringList mpegModeItems();
// Audio capture mode: 捕获无效, 原始流回调, MPEG4的数据流.
QStringList audioModeItems();
QStringList xvidModeItems();
QStringList videoStandardItems();

// A file-switch interval of 0 or less switches the file-switch timer off.
bool fileSwitchOn(int seconds);
// The file-switch timer's interval: longer intervals than MaxFileSwitchSeconds are cut to it.
int fileSwitchMilliseconds(int seconds);
// Motion detection works on 16 x 16 blocks of the capture size.
int motionBlocks(QSize captureSize);
// The video standard as the card takes it: 0 PAL, 1 NTSC, 2 for anything else.
int cardStandard(int videoStandard);
}
