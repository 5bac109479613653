#pragma once
#include "platform/report/reportpage.h"

#include <QImage>
#include <QStringList>

// Prepared pages as pictures (one PNG or JPEG file per page) and as one HTML file. Both draw
// what the page painter draws, so they look as the preview does.
namespace Report::PageExporter {

// Pictures are made at this many dots per inch (an A4 page: 1240 x 1754 pixels).
inline constexpr int kPictureDpi = 150;

// One page drawn on white at `dpi`.
QImage pageImage(const Page& page, int dpi = kPictureDpi);

// The file of page `number` (from 1) when `path` was chosen: "月报.png" gives "月报_1.png",
// "月报_2.png", ...
QString pictureFileName(const QString& path, int number);

enum class PictureFormat { Png, Jpeg };
// Writes every page to pictureFileName(path, n); `written` gets the files written. Each file is
// whole or not there; false with a message naming the file when one cannot be written (the
// pages before it are written, the rest are not tried).
bool writePictures(const PreparedReport& report, const QString& path, PictureFormat format, QStringList* written,
                   QString* error);

// One HTML file: every page a sheet of its size, texts placed on it in millimetres, lines in a
// drawing (SVG) over it, pictures (and whatever else the painter draws) embedded in the file as
// PNG data. Office suites that open it show the texts and pictures but not the drawing. Texts are
// escaped; characters no HTML file can hold (NUL and other control characters, half surrogate
// pairs) are written as U+FFFD. The whole file or nothing.
QByteArray html(const PreparedReport& report);
bool writeHtml(const PreparedReport& report, const QString& path, QString* error);

// `text` for an HTML text or attribute value.
QString escapeHtml(const QString& text);

}
