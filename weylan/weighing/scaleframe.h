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
    std::optional<FieldShape> Shape;               // the weight field of readings shown so far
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

// What one complete window gives.
struct WindowReading {
    enum class Kind { None, Weight, Overload };
    Kind kind = Kind::None;
    QString reading;          // Weight: the reading as shown
    double value = 0;         // Weight: the weight it shows
    FieldShape shape;         // Weight: the shape of the frame read
    bool usualShape = true;   // Weight: the shape is one the indicator is known to send
    bool contested = false;   // Weight: every frame read has a start byte inside that begins another
    int frames = 0;           // frames of the window that gave the reading
};

// Reads a complete window. Nothing when ReceiveNumber is above 50.
//
// A start byte begins a frame when its frame is whole in the received bytes (not past the 24
// received bytes, nor in places this cycle's chunks did not fill: `filled`) and its weight field
// is a weight or an overload text; any other start byte is passed over (line noise). An
// overload text in any frame makes the window an overload. The frames read are those of the
// indicator's field shape (`known`; while nothing is known, the shape most frames of the
// window have, of equally many one without a point, then one with `Decimal` digits after it,
// then one without sign and padding, then the first frame's), from the first one on, each
// beginning after the weight of the one before; a frame of another shape (a damaged frame, or
// a start value inside a frame) is passed over. The window gives a reading when all these
// frames give it: frames of one window that disagree are line damage. A frame inside which a
// start byte begins another frame of the shape (a stray start byte just before a frame reads a
// frame too) is left out while frames free of that are there; the window is `contested` when
// only such frames gave the reading. When no frame has the known shape, the frames of the first
// other shape are read the same way with usualShape false (an indicator may change its field;
// the reader wants more windows then).
WindowReading ReadWindow(const std::array<std::uint8_t, 50>& window, const std::array<bool, 24>& filled,
                         const FrameFormat& f, const std::optional<FieldShape>& known = std::nullopt);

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
