/*
 * Edits the two overlay style blocks of one channel record. The constructor copies the record's
 * text and date/time styles into two Group working copies and builds one group box of controls for
 * each. The font and colour buttons change only a working style, through replaceable chooser
 * callbacks that default to the standard Qt dialogs. On OK, accept reads each group's edits back
 * into its style and writes both styles into the record only when every number reads; Cancel
 * leaves the record as it was.
 */
#include "vistrel/ui/osdsettingsdlg.h"

#include "platform/base/msg.h"
#include "vistrel/core/captureparamrules.h"
#include "vistrel/core/channelrecord.h"
#include "vistrel/ui/dialogbuttons.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

COsdSettingsDlg::COsdSettingsDlg(ChannelRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("COsdSettingsDlg"));
    setWindowTitle(QString::asprintf("%s(ID:%d)", "字幕叠加设置", record.deviceIndex));
    // The controls change only these copies; nothing reaches the record before accept succeeds.
    m_text.style = record.textOsd;
    m_date.style = record.dateTimeOsd;
    // The font passed in is the preset, and it is replaced only when the user confirms; the return
    // says whether that happened.
    m_fontChooser = [](QFont& font, QWidget* parent) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = f;
        return ok;
    };
    // QColorDialog::getColor returns an invalid colour on cancel, so validity serves as the OK
    // result and the colour passed in stays unchanged.
    m_colourChooser = [](QColor& colour, QWidget* parent) {
        const QColor c = QColorDialog::getColor(colour, parent);
        if (c.isValid())
            colour = c;
        return c.isValid();
    };

    // The text group goes on the left and the date group on the right; the prefixes "Text" and
    // "Date" go into every control's object name.
    auto* groups = new QHBoxLayout;
    groups->addWidget(buildGroup(m_text, QStringLiteral("文字叠加"), "Text", true));
    groups->addWidget(buildGroup(m_date, QStringLiteral("时间日期叠加"), "Date", false));
    QDialogButtonBox* buttons = okCancelButtons(this);
    auto* main = new QVBoxLayout(this);
    main->addLayout(groups);
    main->addWidget(buttons);
}

// An empty chooser makes its buttons do nothing, because the choose methods test it before
// calling.
void COsdSettingsDlg::setChoosers(FontChooser font, ColourChooser colour)
{
    m_fontChooser = std::move(font);
    m_colourChooser = std::move(colour);
}

// The button handlers hold `g` by reference, so `g` must be a dialog member that lives as long as
// the buttons.
QWidget* COsdSettingsDlg::buildGroup(Group& g, const QString& title, const char* prefix, bool textEditable)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    const QString p = QString::fromLatin1(prefix);
    // The prefix goes after the first three letters of the name: "edtHeight" with "Date" gives
    // "edtDateHeight".
    auto named = [&](QWidget* w, const char* name) {
        w->setObjectName(QStringLiteral("%1%2%3").arg(QString::fromLatin1(name).left(3), p,
                                                      QString::fromLatin1(name).mid(3)));
        return w;
    };
    g.enabled = new QCheckBox(title, box);
    named(g.enabled, "chkOsd");
    g.enabled->setChecked(g.style.enabled != 0);
    grid->addWidget(g.enabled, 0, 0, 1, 2);
    // Puts the caption in column 0 and the edit in column 1 of the given row.
    auto edit = [&](const char* name, const QString& caption, const QString& value, int row) {
        auto* e = new QLineEdit(value, box);
        named(e, name);
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    g.text = edit("edtOsd", QStringLiteral("叠加文本："), g.style.textString(), 1);
    g.text->setMaxLength(CaptureParamRules::MaxPathLength);
    // The date group's text cannot be typed, but readGroup still stores it back into the style.
    g.text->setReadOnly(!textEditable);
    g.height = edit("edtHeight", QStringLiteral("字符高度："), QString::number(g.style.charHeight), 2);
    g.width = edit("edtWidth", QStringLiteral("字符宽度："), QString::number(g.style.charWidth), 3);
    g.spacing = edit("edtSpacing", QStringLiteral("字符间距离："), QString::number(g.style.charSpacing), 4);
    g.x = edit("edtX", QStringLiteral("叠加文本坐标X："), QString::number(g.style.x), 5);
    g.y = edit("edtY", QStringLiteral("叠加文本坐标Y："), QString::number(g.style.y), 6);
    auto* font = new QPushButton(QStringLiteral("字体..."), box);
    named(font, "btnFont");
    // A button with autoDefault does not become the default when focused, so Enter still goes to
    // the dialog's default button instead of opening a chooser.
    font->setAutoDefault(false);
    auto* back = new QPushButton(QStringLiteral("背景色..."), box);
    named(back, "btnBack");
    back->setAutoDefault(false);
    auto* colour = new QPushButton(QStringLiteral("文字颜色..."), box);
    named(colour, "btnColour");
    colour->setAutoDefault(false);
    grid->addWidget(font, 7, 0);
    grid->addWidget(back, 7, 1);
    grid->addWidget(colour, 8, 0);
    connect(font, &QPushButton::clicked, this, [this, &g] { Msg::guard([this, &g] { chooseFont(g); }); });
    connect(back, &QPushButton::clicked, this, [this, &g] { Msg::guard([this, &g] { chooseBackground(g); }); });
    connect(colour, &QPushButton::clicked, this, [this, &g] { Msg::guard([this, &g] { chooseTextColour(g); }); });
    return box;
}

void COsdSettingsDlg::chooseFont(Group& g)
{
    // Preset with the group's sizes and look; the chosen look is taken, the sizes stay those of
    // the edits.
    QFont font(g.style.face());
    // The pixel size comes from the height edit, not the stored style. An empty or non-numeric
    // edit gives toInt 0, which is raised to 1 because setPixelSize needs a positive size.
    font.setPixelSize(qMax(1, g.height->text().toInt()));
    // Clamped to Qt's weight range 1..1000, so a stored 0 becomes 1.
    font.setWeight(QFont::Weight(qBound(1, int(g.style.fontWeight), 1000)));
    font.setItalic(g.style.italic != 0);
    font.setUnderline(g.style.underline != 0);
    font.setStrikeOut(g.style.strikeOut != 0);
    // With no chooser or a cancelled choice, the style is left as it was.
    if (!m_fontChooser || !m_fontChooser(font, this))
        return;
    // The chosen pixel size is not copied back, so the height edit keeps its value.
    g.style.fontWeight = font.weight();
    g.style.italic = font.italic() ? 1 : 0;
    g.style.underline = font.underline() ? 1 : 0;
    g.style.strikeOut = font.strikeOut() ? 1 : 0;
    g.style.setFace(font.family());
}

void COsdSettingsDlg::chooseTextColour(Group& g)
{
    // The stored colour is converted to a QColor for the chooser and converted back only on OK.
    QColor colour = OsdStyle::toColor(g.style.textColor);
    if (m_colourChooser && m_colourChooser(colour, this))
        g.style.textColor = OsdStyle::fromColor(colour);
}

void COsdSettingsDlg::chooseBackground(Group& g)
{
    QColor colour = OsdStyle::toColor(g.style.backColor);
    if (m_colourChooser && m_colourChooser(colour, this))
        g.style.backColor = OsdStyle::fromColor(colour);
}

bool COsdSettingsDlg::readGroup(Group& g)
{
    // The order of the edits here sets the value indices that are assigned after the loop.
    QLineEdit* const edits[] = {g.height, g.width, g.spacing, g.x, g.y};
    int values[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        // Trimmed, so " 12 " reads as 12, while an empty edit or "12a" fails.
        values[i] = edits[i]->text().trimmed().toInt(&ok);
        if (!ok) {
            Msg::showMessage(CaptureParamRules::integerMessage());
            // Focus goes to the first bad edit with its text selected. The style is untouched
            // because it is assigned only after all five edits have read.
            edits[i]->setFocus();
            edits[i]->selectAll();
            return false;
        }
    }
    g.style.charHeight = values[0];
    g.style.charWidth = values[1];
    g.style.charSpacing = values[2];
    g.style.x = values[3];
    g.style.y = values[4];
    g.style.enabled = g.enabled->isChecked() ? 1 : 0;
    g.style.setText(g.text->text());
    return true;
}

void COsdSettingsDlg::accept()
{
    // The text group is read first; if it fails, the date group is not read. If the date group
    // fails, m_text may already hold new values, but the record stays unwritten and the dialog
    // stays open.
    if (!readGroup(m_text) || !readGroup(m_date))
        return;
    m_record.textOsd = m_text.style;
    m_record.dateTimeOsd = m_date.style;
    // The dialog closes as accepted only after both styles are in the record.
    QDialog::accept();
}
