#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>

#include "vistrel/capture/osdstyle.h"

struct ChannelRecord;
class QCheckBox;
class QLineEdit;

// 字幕叠加设置: the text overlay (group 文字叠加) and the date/time overlay (group 时间日期叠加)
// of one channel. Controls by objectName, text group first (dialog ids in brackets):
// chkTextOsd (1085) / chkDateOsd (1086), edtTextOsd (1089) / edtDateOsd (1097, read-only),
// edtTextHeight (1093) / edtDateHeight (1101), edtTextWidth (1092) / edtDateWidth (1100),
// edtTextSpacing (1103) / edtDateSpacing (1104), edtTextX (1090) / edtDateX (1098),
// edtTextY (1091) / edtDateY (1099), btnTextFont 字体... (1088) / btnDateFont (1096),
// btnTextBack 背景色... (1094) / btnDateBack (1102), btnTextColour 文字颜色... / btnDateColour,
// btnOk 确定, btnCancel 取消. The font choice gives the look of the letters, 文字颜色... their
// colour (the standard font dialog has none). 确定 writes both groups into the record's two
// style blocks.
class COsdSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The font and colour choices (the standard dialogs unless replaced): true on OK.
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;
    using ColourChooser = std::function<bool(QColor& colour, QWidget* parent)>;

    COsdSettingsDlg(ChannelRecord& record, QWidget* parent = nullptr);
    void setChoosers(FontChooser font, ColourChooser colour);

    void accept() override;

private:
    struct Group {
        OsdStyle style;
        QCheckBox* enabled = nullptr;
        QLineEdit* text = nullptr;
        QLineEdit* height = nullptr;
        QLineEdit* width = nullptr;
        QLineEdit* spacing = nullptr;
        QLineEdit* x = nullptr;
        QLineEdit* y = nullptr;
    };
    QWidget* buildGroup(Group& g, const QString& title, const char* prefix, bool textEditable);
    void chooseFont(Group& g);
    void chooseBackground(Group& g);
    void chooseTextColour(Group& g);
    bool readGroup(Group& g);

    ChannelRecord& m_record;
    Group m_text;
    Group m_date;
    FontChooser m_fontChooser;
    ColourChooser m_colourChooser;
};
