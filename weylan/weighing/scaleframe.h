#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct TjlPortStruct;

// What the weighing screen keeps per scale to read its indicator: the window being assembled
// from the port's chunks, the last reading and its stability count, and the automatic-weighing
// marks. The reading, the count and StableSince live as long as the program.
struct ScaleFrameState {
    int ChunkCount = 0;                            // chunks already in the window this cycle (0-2)
    std::array<std::uint8_t, 52> ChunkBuffer{};    // the last chunk as delivered
    std::array<std::uint8_t, 50> FrameWindow{};    // [0] is position 1; 25-50 stay zero
    std::array<bool, 24> FrameFilled{};            // positions 1-24 that this cycle's chunks filled
    QString Reading;                               // last reading (trimmed)
    int StableCount = 0;                           // windows in a row that gave Reading
    QDateTime StableSince;                         // set by the automatic weighing
    QString AutoFlag = QStringLiteral("0");        // "0" armed, "2" done for this vehicle
};

// The states of scale 1 and scale 2 for the whole run.
inline ScaleFrameState ScaleFrame1, ScaleFrame2;
// ScaleFrame1 or ScaleFrame2.
ScaleFrameState& ScaleFrameOf(int scale);

// How an indicator's frame is read: the frame settings of the scale's port block and the weight
// decimals (taken from port block 1 for both scales).
struct FrameFormat {
    int ReceiveNumber = 8;  // the window is parsed only when this is 50 or less
    int StartTag = 27;      // code of the byte that starts the weight
    int SpaceNumber = 0;    // bytes skipped after it
    int ValidNumber = 7;    // weight bytes
    int StoreFormat = 0;    // 0 characters, 1 each byte as two hexadecimal digits (BCD)
    bool Serial = true;     // false: the weight characters come in reverse order
    int Decimal = 3;        // decimals of the reading; above 5 the text is shown unformatted
    static FrameFormat of(const TjlPortStruct& block, int decimal);
};

namespace ScaleFrames {
constexpr int kWindowSize = 50;
// Bytes of the window that come from the line: three chunks of 8.
constexpr int kReceivedBytes = 24;

// A new screen starts a new cycle of chunks (the reading and the count stay).
void ClearReceiveState(ScaleFrameState& s);

// One receive event: the chunk's first 8 bytes go to the next third of the window. A shorter
// chunk (the line went idle) fills only its own bytes: the rest of those 8 places is zeroed and
// marked unfilled, so no byte of an earlier window is read as part of this one. True when this
// chunk completed the window: the caller purges the port and parses the window.
bool AssembleChunk(ScaleFrameState& s, const QByteArray& chunk);

// The weight bytes as text: one character a byte (storeFormat 0), two upper-case hexadecimal
// digits a byte (1), nothing for any other format.
QString WeightText(const std::uint8_t* bytes, int count, int storeFormat);

// The reading of a weight text: trimmed (codes 32 and below at both ends), reversed unless
// `serial`, read as a number (retried without blanks and NULs) held as a 32-bit float,
// divided by 10^decimal when the text has no ".", shown with `decimal` decimals (halves away
// from zero). With more than 5 decimals the trimmed text itself is the reading. Nothing when
// the text is no number.
std::optional<QString> ReadingOf(const QString& weightText, bool serial, int decimal);

// True when a weight text (trimmed, in reading order) is a number as an indicator sends it:
// an optional sign, digits with at most one decimal point, blanks or NULs between them.
bool IsWeightText(const QString& text);

// The reading a complete window gives, or nothing when ReceiveNumber is above 50 or no start
// byte of the window begins a readable weight. Start bytes are tried in order; one is passed
// over (line noise, or a frame cut short) when
//   - its skipped or weight bytes reach past the 24 received bytes or into places the line did
//     not fill this cycle (`filled`; all 24 when not given),
//   - another start byte lies among its skipped or weight bytes (a frame began there; not
//     applied to a start byte that may itself be a weight byte: 0, a digit, a BCD byte), or
//   - its weight text is no number (IsWeightText).
// A window of noise therefore shows nothing rather than 0 or a shifted weight.
std::optional<QString> ParseWindow(const std::array<std::uint8_t, 50>& window, const FrameFormat& f);
std::optional<QString> ParseWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                   const FrameFormat& f);

// Counts the windows in a row that gave the same reading (exact text) and keeps the reading.
// Returns the new count.
int CountStability(ScaleFrameState& s, const QString& reading);
}
