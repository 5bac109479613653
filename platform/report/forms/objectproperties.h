#pragma once
#include "platform/report/reporttemplate.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;

// The designer's property panel: edits the selected band (height, group expression) or
// object (text, place and size in mm, font, alignment, word wrap, decimals, borders, line
// width, picture field or file, barcode type and its text, chart type and data, angle, line
// style and direction) straight in the template. An object of an unknown kind is shown, not
// edited.
class ObjectProperties : public QWidget {
    Q_OBJECT
public:
    ObjectProperties(Report::Template* t, const QStringList& fields, QWidget* parent = nullptr);
    // Shows the properties of an object (object >= 0), of a band, or nothing (band < 0).
    void setSelection(int band, int object);
    // The selection's values were changed elsewhere (moved on the canvas).
    void reload();

signals:
    void changed();

private:
    QWidget* buildBandPage();
    QWidget* buildObjectPage(const QStringList& fields);
    QDoubleSpinBox* mmBox(const QString& name);
    void writeBand();
    void writeObject();

    Report::Template* m_t;
    int m_band = -1;
    int m_object = -1;
    bool m_loading = false;
    QStackedWidget* m_pages;
    QLabel* m_bandType;
    QDoubleSpinBox* m_bandHeight;
    QLineEdit* m_group;
    QLabel* m_kind;
    QLineEdit* m_name;
    QPlainTextEdit* m_text;
    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h, *m_lineWidth;
    QFontComboBox* m_font;
    QDoubleSpinBox* m_size;
    QCheckBox *m_bold, *m_italic, *m_underline, *m_wrap, *m_keepAspect;
    QComboBox *m_hAlign, *m_vAlign;
    QSpinBox* m_decimals;
    QCheckBox* m_border[4];
    QComboBox* m_pictureField;
    QLineEdit* m_pictureFile;
    QComboBox *m_barcodeType, *m_chartType, *m_penStyle;
    QCheckBox *m_showText, *m_diagonalUp;
    QLineEdit *m_chartValues, *m_chartLabels;
    QDoubleSpinBox* m_angle;
};
