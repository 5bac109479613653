/*
 * Builds the plate keypad's buttons into a grid on the panel and wires each one to the plate combo
 * box's edit text. A key's number is its 1-based position in captions(). Keys up to kReplacingKeys
 * replace the whole text, and later keys append to it. toggle and ok show and hide the panel.
 */
#include "weylan/weighing/forms/platekeypad.h"

#include "platform/base/msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
constexpr int kColumns = 14;
}

const QStringList& PlateKeypad::captions()
{
    static const QStringList keys = [] {
        QStringList k;
        // These are 41 characters, exactly kReplacingKeys; after them come 26 letters, 10 digits
        // and "-", making 78 captions.
        for (const QChar c : QStringLiteral("京津冀晋蒙黑吉辽沪鲁苏皖浙赣闽豫鄂湘粤桂川贵云藏陕宁甘青新琼渝甲乙丙丁戊己庚辛壬癸"))
            k << QString(c);
        for (char c = 'A'; c <= 'Z'; ++c)
            k << QString(QLatin1Char(c));
        for (char c = '0'; c <= '9'; ++c)
            k << QString(QLatin1Char(c));
        k << QStringLiteral("-");
        return k;
    }();
    return keys;
}

PlateKeypad::PlateKeypad(QWidget& panel, QComboBox& plate)
    : QObject(&panel), m_panel(panel), m_plate(plate)
{
    auto* grid = new QGridLayout(&m_panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    auto key = [&](const QString& name, const QString& caption, int row, int column) {
        auto* b = new QPushButton(caption, &m_panel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(24, 22);
        grid->addWidget(b, row, column);
        return b;
    };
    const QStringList& keys = captions();
    // the replacing keys fill the first rows, the appending ones start on a row of their own
    for (int i = 0; i < keys.size(); ++i) {
        // Appending keys skip to the next whole row: 41 replacing keys fill rows 0 to 2 (row 2 up
        // to column 12), so the offset is 3*14=42 and key 42 (i=41) lands at 42, row 3 column 0.
        const int at = i < kReplacingKeys ? i : i - kReplacingKeys + ((kReplacingKeys + kColumns - 1) / kColumns) * kColumns;
        QPushButton* b = key(QStringLiteral("spt_%1").arg(i + 1), keys[i], at / kColumns, at % kColumns);
        connect(b, &QPushButton::clicked, this, [this, n = i + 1] { Msg::guard([&] { press(n); }); });
    }
    // With 78 captions, last = 78-41+42 = 79, which is row 5 column 9, just after "-" at 78.
    const int last = keys.size() - kReplacingKeys + ((kReplacingKeys + kColumns - 1) / kColumns) * kColumns;
    QPushButton* okKey = key(QStringLiteral("SpeedButton1"), QStringLiteral("OK"), last / kColumns, last % kColumns);
    // OK stretches over the rest of its row, here 14-9 = 5 columns.
    grid->addWidget(okKey, last / kColumns, last % kColumns, 1, kColumns - last % kColumns);
    connect(okKey, &QPushButton::clicked, this, [this] { Msg::guard([this] { ok(); }); });
}

void PlateKeypad::press(int key)
{
    // key is 1-based, so key 1 reads captions()[0].
    const QString caption = captions().at(key - 1);
    m_plate.setEditText(key <= kReplacingKeys ? caption : m_plate.currentText() + caption);
}

void PlateKeypad::toggle()
{
    if (!m_panel.isHidden()) {
        m_panel.hide(); // what was keyed in stays
        return;
    }
    m_plate.setEditText(QString());
    QWidget* area = m_panel.parentWidget();
    // The position is mapped into the panel's parent coordinates, so the panel's top-left sits at
    // the field's bottom-left.
    const QPoint below = m_plate.mapTo(area, QPoint(0, m_plate.height()));
    m_panel.move(below);
    m_panel.raise();
    m_panel.show();
}

void PlateKeypad::ok()
{
    m_panel.hide();
    // Focus is only moved to a plate field that its window would show.
    if (m_plate.isVisibleTo(m_plate.window()))
        m_plate.setFocus(Qt::OtherFocusReason);
}
