#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct TjlPortStruct;

// How an indicator lays out its weight field, as far as it tells a whole frame from a damaged
// one: a zero-padded field never starts with a blank, a field without a decimal point never has
// one, and the point and the end of the digits stay where the indicator puts them.
struct FieldShape {
    int PointDigits = -1;        // digits after the decimal point; -1: the field has no point
    int TrailingBlanks = 0;      // codes of 32 and below after the last digit (reading order)
    bool LeadingBlanks = false;  // blanks or NULs before the first digit
    bool Sign = false;           // the field carries a sign
    bool operator==(const FieldShape&) const = default;
    // True when a frame of shape `s` may come from an indicator known to send this shape: the
    // same point, end and sign; leading blanks only where this shape has them (a padded field
    // loses its blanks when the weight grows, a zero-padded one never gains any).
    bool admits(const FieldShape& s) const;
};

// What the frames of an indicator taught beyond the frame settings, which name neither an end
// byte nor a length: the shape of the weight field, the frame's length (from a start byte to the
// next frame's, or to the pause after it) and its last byte, when that comes after the weight
// and stays the same whatever the weight (an end byte, not a check byte). A frame that differs
// lost or gained a byte, or its start byte is not the frame's own.
struct FrameLayout {
    std::optional<FieldShape> Shape;
    int Length = 0;   // 0: not known
    int Ending = -1;  // the frame's last byte; -1: not known, or not always the same
};

// Where the automatic weighing stands for the vehicle on a scale.
enum class AutoFlagState {
    Armed = 0,    // the next vehicle standing still above the start weight is weighed
    Refused = 1,  // it was due, but the infrared check refused it (said once); it is weighed as
                  // soon as the check is valid again
    Weighed = 2,  // done for the vehicle on the scale, until the scale reads below the start weight
};

// What the weighing screen keeps per scale to read its indicator: the window being assembled
// from the port's chunks, the last reading and its stability count, and the automatic-weighing
// marks. The reading, the count, StableSince and the shape of the indicator's weight field live
// as long as the program.
struct ScaleFrameState {
    int ChunkCount = 0;                            // chunks already in the window this cycle (0-2)
    std::array<std::uint8_t, 52> ChunkBuffer{};    // the last chunk as delivered
    std::array<std::uint8_t, 50> FrameWindow{};    // [0] is position 1; 25-50 stay zero
    std::array<bool, 24> FrameFilled{};            // positions 1-24 that this cycle's chunks filled
    QString Reading;                               // last reading (trimmed)
    int StableCount = 0;                           // windows in a row that gave Reading
    QDateTime StableSince;                         // set by the automatic weighing
    AutoFlagState AutoFlag = AutoFlagState::Armed;
    FrameLayout Layout;                            // what the indicator's frames taught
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

// The reading of a weight field, and the field's shape.
struct FieldReading {
    QString Reading;   // as shown
    double Value = 0;  // the weight the reading shows, for the take
    FieldShape Shape;
};

// The reading of a weight text: trimmed (codes 32 and below at both ends), reversed unless
// `serial`, read as a number held as a 32-bit float, divided by 10^decimal when the text has no
// ".", shown with `decimal` decimals (halves away from zero). With more than 5 decimals the
// trimmed text itself is the reading (its value read without the blanks or NULs after the
// sign). Nothing when the text is no weight (IsWeightText), or when
// a control code other than NUL stands before its first character as sent (a field read across
// the edge of a frame; after the last character, an end or line byte is trimmed as padding).
std::optional<FieldReading> ReadField(const QString& weightText, bool serial, int decimal);
std::optional<QString> ReadingOf(const QString& weightText, bool serial, int decimal);

// True when a weight text (trimmed, in reading order) is a number as an indicator sends it: an
// optional sign, blanks or NULs, then digits with at most one decimal point. A blank, NUL or
// second point between the digits is a damaged field, not a weight.
bool IsWeightText(const QString& text);

// True when a weight text (trimmed) is what an indicator shows for an overload: "OL", "OVER",
// "OVERLOAD", "OFL" (with signs or dashes around, in either order) or a row of dashes
// ("------").
bool IsOverloadText(const QString& text);

// How a frame read in a window stands against what the indicator's frames taught.
enum class FrameFit {
    Unknown,  // no frame length known yet
    Whole,    // as long as the indicator's frames, ending as they do, then the next frame or a pause
    Cut,      // as far as the window shows it, like the indicator's frames; it runs past the window
    Misfit,   // shorter or longer than the indicator's frames, or ending otherwise
};

// One frame of a window: a start byte whose weight field is whole and holds a weight.
struct FrameRead {
    int start = 0;           // position of the start byte (1-24)
    QString reading;         // as shown
    double value = 0;        // the weight the reading shows, for the take
    FieldShape shape;
    FrameFit fit = FrameFit::Unknown;
    bool usual = true;       // the field has the indicator's shape and the frame is no misfit
    // As the window shows it: the bytes from the start byte to the next start byte or to a
    // pause of the line after the weight (0: the window ends first), and the last of them when
    // it comes after the weight (-1: none).
    int length = 0;
    int ending = -1;
};

// What one complete window gives.
struct WindowReading {
    enum class Kind { None, Weight, Overload };
    Kind kind = Kind::None;
    // Weight: the frames read, in the order the line sent them; no two of them share a byte.
    QList<FrameRead> frames;
    // Weight: the reading the window stands for: the frames of the indicator's shape (while
    // nothing is known: of the shape most frames have), else those of the first other shape;
    // empty when they disagree.
    QString reading;
    double value = 0;
    FieldShape shape;
    bool usualShape = true;  // the frames of the reading have the indicator's shape
    int frameCount = 0;      // frames that gave the reading
    bool wellFormed = false; // a start byte began a whole weight field or an overload text
    // Start bytes whose weight field the window holds that began no frame (line noise, a damaged
    // or doubtful frame); a start byte inside the weight of a frame read is not counted.
    int passedOver = 0;
    // The start byte of a frame the window ends in, whose weight runs past it (0: none): the
    // next window, when the line goes on without a byte lost, begins with the rest.
    int cutAt = 0;
};

// Reads a complete window. Nothing when ReceiveNumber is above 50.
//
// A start byte begins a frame when its weight field is whole in the received bytes (not past
// the 24 received bytes, nor in places this cycle's chunks did not fill: `filled`) and holds a
// weight or an overload text; any other start byte is passed over (line noise). An overload
// text in any frame makes the window an overload. Each frame is measured against `known`
// (FrameFit, FrameRead::usual).
//
// Two frames overlap when the start byte of one stands in the other's skipped bytes or weight:
// one of them is no frame of the indicator. The better one stays: one that fits what the
// indicator's frames taught, of the indicator's field shape, seen whole, of a more usual shape
// (no point or the point where the decimals put it; no sign, padding or end bytes in the
// field), whose reading frames of the window that overlap nothing give too. Of two equal ones, a
// start byte inside the other's weight is a weight byte that equals the start value (BCD), so
// the outer one stays; a start byte inside the other's skipped bytes makes both doubtful (a
// stray start byte before a frame, or a start byte in place of one of its bytes), and neither
// stays: such a start byte never gives a reading that the frame it stands before would not.
WindowReading ReadWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                         const FrameFormat& f, const FrameLayout& known = {});

// The frame a window ended in (its bytes from the start byte on: `head`), read whole with the
// bytes the next window begins with. Nothing when they make no frame of a weight. `tail`: the
// positions of the next window that belong to it (a start byte among them is none of the
// indicator's).
std::optional<FrameRead> ReadAcross(const QByteArray& head, const std::array<std::uint8_t, 50>& next,
                                    const std::array<bool, 24>& nextFilled, const FrameFormat& f, const FrameLayout& known,
                                    int* tail);

// The reading of a window when nothing is known of the indicator's field (all 24 bytes filled
// unless `filled` says otherwise): ReadWindow's reading, or nothing for a window that gives no
// weight.
std::optional<QString> ParseWindow(const std::array<std::uint8_t, 50>& window, const FrameFormat& f);
std::optional<QString> ParseWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                                   const FrameFormat& f);

// Counts the windows in a row that gave the same reading (exact text) and keeps the reading.
// Returns the new count.
int CountStability(ScaleFrameState& s, const QString& reading);
}
