/*
 * Checks that the by-name setters write a QLabel's and a QLineEdit's properties from a property
 * name and a value, that the name matches regardless of case ("TEXT" reaches text), and that an
 * unknown name or a property of another kind leaves the widget untouched.
 */
#include "platform/ui/propbyname.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TstPropByName : public QObject {
    Q_OBJECT
private slots:
    void propertiesByName();
};

void TstPropByName::propertiesByName()
{
    QLabel label;
    SetStrPropByName(&label, QStringLiteral("TEXT"), QStringLiteral("毛重"));
    QCOMPARE(label.text(), QStringLiteral("毛重"));
    SetStrPropByName(&label, QStringLiteral("noSuchProperty"), QStringLiteral("x")); // silently nothing
    SetStrPropByName(&label, QStringLiteral("indent"), QStringLiteral("5"));         // wrong kind: nothing
    // indent still reads -1, QLabel's default, so the string setter did not convert "5" to an
    // integer.
    QCOMPARE(label.indent(), -1);
    SetOrdPropByName(&label, QStringLiteral("indent"), 7);
    QCOMPARE(label.indent(), 7);
    // An integer aimed at the string property text is ignored just like the string aimed at
    // indent.
    SetOrdPropByName(&label, QStringLiteral("text"), 3);
    QCOMPARE(label.text(), QStringLiteral("毛重"));
    // wordWrap is a bool, yet the enum setter writes it: 1 turns it on.
    SetEnumPropByName(&label, QStringLiteral("wordWrap"), 1);
    QVERIFY(label.wordWrap());
    QFont f(QStringLiteral("WenQuanYi Micro Hei"), 31);
    SetFontPropByName(&label, QStringLiteral("font"), f);
    QCOMPARE(label.font().pointSize(), 31);
    QLineEdit edit;
    SetEnumPropByName(&edit, QStringLiteral("echoMode"), 2); // third enumerator: Password
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
}

QTEST_MAIN(TstPropByName)
#include "tst_propbyname.moc"
