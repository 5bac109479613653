// The numeric edit: keystrokes, pastes, leaving the edit, Esc and the property setters.
#include "platform/ui/wnnumberedit.h"
#include "tests/testkit/boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>
#include <QtTest>

// init gives each slot a fresh, shown and active window with two edits, so that one edit can take
// the focus from the other; cleanup deletes the window.
class TstWNNumberEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newEditAndSetters();
    void keystrokes_data();
    void keystrokes();
    void keypadDecimalKeyTypesThePoint_data();
    void keypadDecimalKeyTypesThePoint();
    void paste_data();
    void paste();
    void leaving_data();
    void leaving();
    void escRestoresTheValueFromBefore();
    void errorMessageOnClamp();

private:
    // Processing events after setting the focus lets the focus-in and focus-out handlers of both
    // edits run before the test goes on.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Set by init and deleted with the form in cleanup; other exists only to take the focus away
    // from edit.
    QWidget* form = nullptr;
    TWNNumberEdit* edit = nullptr;
    TWNNumberEdit* other = nullptr;
};

void TstWNNumberEdit::init()
{
    form = new QWidget;
    auto* lay = new QVBoxLayout(form);
    edit = new TWNNumberEdit(form);
    other = new TWNNumberEdit(form);
    lay->addWidget(edit);
    lay->addWidget(other);
    form->show();
    // Focus changes only reach the edits while their window is active, so init waits for it; a
    // failed QVERIFY here fails the slot that follows.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TstWNNumberEdit::cleanup()
{
    // The form owns both edits as their Qt parent, so they go with it.
    delete form;
    form = nullptr;
}

void TstWNNumberEdit::newEditAndSetters()
{
    ScriptedBoxes boxes;
    // The two refusal messages are scripted in order: first the one for setMinimum above Max, then
    // the one for setMaximum below Min.
    boxes.expect(QStringLiteral("最小值不能够大于最大值!")).expect(QStringLiteral("最大值不能够小于最小值!"));
    QCOMPARE(edit->text(), QStringLiteral("0.0"));
    edit->setDigits(4);
    QCOMPARE(edit->text(), QStringLiteral("0.0000"));
    // Digits above 18 are held at 18.
    edit->setDigits(25);
    QCOMPARE(edit->digits(), 18);
    edit->setDigits(4);
    edit->setMaximum(99999999.9999);
    edit->setValue(99999999.9999);
    QCOMPARE(edit->text(), QStringLiteral("99999999.9999"));
    edit->setValue(1e12); // clamped, no message while ErrorMessage is empty
    QCOMPARE(edit->text(), QStringLiteral("99999999.9999"));
    edit->setMinimum(1e12); // refused
    QCOMPARE(edit->minimum(), 0.0);
    edit->setMaximum(-1); // refused
    QCOMPARE(edit->maximum(), 99999999.9999);
    edit->setValue(2.5);
    // setAutoFormat returns true when the text reads as a number; switching off shows the bare
    // value, and switching on pads it to Digits, 2.5 to 2.5000.
    QVERIFY(edit->setAutoFormat(false));
    QCOMPARE(edit->text(), QStringLiteral("2.5"));
    QVERIFY(edit->setAutoFormat(true));
    QCOMPARE(edit->text(), QStringLiteral("2.5000"));
    // setText puts raw text in without checking it.
    edit->setText(QStringLiteral("2.51.5"));
    QVERIFY(!edit->setAutoFormat(false)); // no number: refused, the text stays
    QCOMPARE(edit->text(), QStringLiteral("2.51.5"));
    QCOMPARE(edit->value(), 0.0); // unreadable reads as Min
    edit->setText(QStringLiteral("-"));
    // A lone minus also reads as Min, here 0.
    QCOMPARE(edit->value(), 0.0);
    VERIFY_BOXES(boxes);
}

// Text and selection before the key, the key, the text and selection after it. A selection of
// -1 leaves the cursor where the text ends.
void TstWNNumberEdit::keystrokes_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("min");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("afterSelStart");
    QTest::addColumn<int>("afterSelLength");
    auto row = [](const char* name, int digits, double min, const char* before, int selStart, int selLength, char key,
                  const char* after, int afterSelStart = -1, int afterSelLength = 0) {
        QTest::newRow(name) << digits << min << QString::fromLatin1(before) << selStart << selLength << QChar::fromLatin1(key)
                            << QString::fromLatin1(after) << afterSelStart << afterSelLength;
    };
    // A point into an empty edit gives 0.0 with its one decimal selected, so the next digit
    // replaces it; a minus gives -0 with the 0 selected, and is dropped when Min is not negative.
    row("point into empty", 1, 0, "", 0, 0, '.', "0.0", 2, 1);
    row("minus into empty, negatives allowed", 1, -10, "", 0, 0, '-', "-0", 1, 1);
    row("minus into empty, Min 0", 1, 0, "", 0, 0, '-', "");
    // A minus is taken only at the front of the text and only once.
    row("minus behind digits", 1, -10, "5", 1, 0, '-', "5");
    row("minus in front of digits", 1, -10, "5", 0, 0, '-', "-5");
    row("second minus", 1, -10, "-5", 0, 0, '-', "-5");
    row("digit appended", 4, 0, "1.2", 3, 0, '3', "1.23");
    // Digits caps the decimals: a fifth one is dropped unless it replaces a selected decimal.
    row("fifth decimal", 4, 0, "1.2345", 6, 0, '6', "1.2345");
    row("fifth decimal over a selected one", 4, 0, "1.2345", 5, 1, '9', "1.2349");
    row("digit in front of the point", 4, 0, "1.2345", 0, 0, '9', "91.2345");
    row("second point", 4, 0, "1.2", 3, 0, '.', "1.2");
    row("point replacing the selected point", 4, 0, "1.2", 1, 1, '.', "1.2");
    row("point with Digits 0", 0, 0, "12", 2, 0, '.', "12");
    // A point at position 1 of 1234 would leave three decimals where Digits allows two, so it is
    // refused.
    row("point whose decimals would be too many", 2, 0, "1234", 1, 0, '.', "1234");
    // Anything but digits, the point and the minus is dropped, including the comma, blank, plus
    // and exponent letter a number parser might accept.
    row("letter", 1, 0, "12", 2, 0, 'a', "12");
    row("comma", 1, 0, "12", 2, 0, ',', "12");
    row("blank", 1, 0, "12", 2, 0, ' ', "12");
    row("plus", 1, 0, "12", 2, 0, '+', "12");
    row("exponent", 1, 0, "12", 2, 0, 'e', "12");
}

void TstWNNumberEdit::keystrokes()
{
    QFETCH(int, digits);
    QFETCH(double, min);
    QFETCH(QString, before);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QChar, key);
    QFETCH(QString, after);
    QFETCH(int, afterSelStart);
    QFETCH(int, afterSelLength);
    // Min and Digits are set before the text, so the row's rules are in force when the key
    // arrives.
    edit->setMinimum(min);
    edit->setDigits(digits);
    focus(edit);
    edit->setText(before);
    // A row with a selection length selects that span; otherwise the cursor sits at selStart.
    if (selLength > 0)
        edit->setSelection(selStart, selLength);
    else
        edit->setCursorPosition(selStart);
    QList<QChar> seen;
    // The connection goes when edit is deleted in cleanup, so the lambda's reference to seen never
    // outlives this call.
    connect(edit, &TWNNumberEdit::keyPressed, this, [&](QChar k) { seen << k; });
    QTest::keyClick(edit, key.toLatin1());
    QCOMPARE(edit->text(), after);
    QCOMPARE(seen, QList<QChar>{key}); // the key is seen before it is taken or dropped
    // Rows with afterSelStart -1 check only the text.
    if (afterSelStart >= 0) {
        QCOMPARE(edit->selectionStart(), afterSelStart);
        QCOMPARE(int(edit->selectedText().size()), afterSelLength);
    }
}

// The keypad's decimal key gives "," on many keyboard layouts: it types the point, under the
// point's own rules; a "," from the main keyboard is refused, never read as the point.
void TstWNNumberEdit::keypadDecimalKeyTypesThePoint_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("after");
    QTest::addColumn<double>("thenFive"); // the value once a 5 is typed behind
    // thenFive shows where the 5 lands: behind an accepted point 12. becomes 12.5, while after a
    // refused comma the 5 joins the whole part, 12 into 125.
    QTest::newRow("behind digits") << "12" << 1 << true << "12." << 12.5;
    // Into an empty edit the keypad key acts like '.', giving 0.0 with the decimal selected, so
    // the 5 replaces it: 0.5.
    QTest::newRow("into empty") << "" << 1 << true << "0.0" << 0.5;
    // The second point is refused, so the 5 becomes another decimal: 1.25.
    QTest::newRow("a second point") << "1.2" << 4 << true << "1.2" << 1.25;
    QTest::newRow("Digits 0") << "12" << 0 << true << "12" << 125.0;
    QTest::newRow("main keyboard") << "12" << 1 << false << "12" << 125.0;
}

void TstWNNumberEdit::keypadDecimalKeyTypesThePoint()
{
    QFETCH(QString, before);
    QFETCH(int, digits);
    QFETCH(bool, keypad);
    QFETCH(QString, after);
    edit->setDigits(digits);
    focus(edit);
    edit->setText(before);
    // With the cursor at the end, the key lands behind the text.
    edit->setCursorPosition(int(before.size()));
    QTest::keyClick(edit, Qt::Key_Comma, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(edit->text(), after);
    QTest::keyClick(edit, Qt::Key_5);
    QTEST(edit->value(), "thenFive");
}

void TstWNNumberEdit::paste_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    // A paste is taken only when the clipboard holds a number on its own; it is then inserted at
    // the cursor even when the result, like 2.51.5, no longer reads as a number.
    QTest::newRow("letters") << "2.5" << 3 << "abc" << "2.5";
    QTest::newRow("number behind a number") << "2.5" << 3 << "1.5" << "2.51.5";
    QTest::newRow("number into empty") << "" << 0 << "12.75" << "12.75";
    QTest::newRow("empty clipboard") << "2.5" << 3 << "" << "2.5";
    QTest::newRow("minus alone") << "2.5" << 0 << "-" << "2.5";
    // Separators, blanks, a second point or full-width digits refuse the whole paste rather than
    // keeping its readable part.
    QTest::newRow("thousands separator") << "" << 0 << "1,000" << "";
    QTest::newRow("blank inside") << "" << 0 << "1 000" << "";
    QTest::newRow("two points") << "" << 0 << "1.2.3" << "";
    QTest::newRow("full-width digits") << "" << 0 << QString::fromUtf8("１２") << "";
}

void TstWNNumberEdit::paste()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    focus(edit);
    edit->setText(before);
    edit->setCursorPosition(cursor);
    // Both Ctrl+V and Shift+Insert are checked against the same expectation, with text and cursor
    // reset between them.
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
    edit->setText(before);
    edit->setCursorPosition(cursor);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text(), after);
}

// The value when the edit got the focus, the text left in it, and what the edit then shows and
// whether it keeps the focus.
void TstWNNumberEdit::leaving_data()
{
    QTest::addColumn<bool>("autoFormat");
    QTest::addColumn<double>("saved");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("keepsFocus");
    // A readable value in range is accepted on leaving; with autoFormat it is padded or rounded to
    // four decimals, so 0.12345 becomes 0.1235.
    QTest::newRow("12.3 formatted") << true << 1.0 << "12.3" << "12.3000" << false;
    QTest::newRow("12.3 unformatted") << false << 1.0 << "12.3" << "12.3" << false;
    QTest::newRow("rounded to Digits") << true << 1.0 << "0.12345" << "0.1235" << false;
    // Empty text, a lone minus, a value outside the range or unreadable text brings back the value
    // saved at focus-in, keeps the focus and selects the whole text.
    QTest::newRow("empty") << true << 7.5 << "" << "7.5000" << true;
    QTest::newRow("minus") << true << 7.5 << "-" << "7.5000" << true;
    QTest::newRow("above Max") << true << 7.5 << "100000000" << "7.5000" << true;
    QTest::newRow("below Min") << true << 7.5 << "-1" << "7.5000" << true;
    QTest::newRow("pasted twice") << true << 2.5 << "2.51.5" << "2.5000" << true;
    // Max itself lies inside the range and is accepted.
    QTest::newRow("Max itself") << true << 7.5 << "99999999.9999" << "99999999.9999" << false;
}

void TstWNNumberEdit::leaving()
{
    QFETCH(bool, autoFormat);
    QFETCH(double, saved);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, keepsFocus);
    edit->setAutoFormat(autoFormat);
    edit->setDigits(4);
    edit->setMaximum(99999999.9999);
    // The value is set while other has the focus, so it is what the edit saves when it next gets
    // the focus.
    focus(other);
    edit->setValue(saved);
    focus(edit);
    edit->setText(typed);
    focus(other);
    // An extra pass runs anything the edit queued when it lost the focus before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(edit->text(), shown);
    // When the text is refused the focus stays on the edit; otherwise it moves to other.
    QCOMPARE(QApplication::focusWidget(), keepsFocus ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(other));
    if (keepsFocus)
        QCOMPARE(edit->selectedText(), shown);
}

void TstWNNumberEdit::escRestoresTheValueFromBefore()
{
    focus(other);
    edit->setValue(3.5);
    focus(edit);
    // home(false) moves the cursor to the start without selecting, so "12" goes in front of 3.5.
    edit->home(false);
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(edit->text(), QStringLiteral("123.5"));
    // Esc brings back the value saved when the edit got the focus and selects it.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("3.5"));
    QCOMPARE(edit->selectedText(), QStringLiteral("3.5"));
}

void TstWNNumberEdit::errorMessageOnClamp()
{
    ScriptedBoxes boxes;
    // The message is expected twice: once for setValue above Max, and once for the unreadable
    // "abc" when the edit is left.
    boxes.expect(QStringLiteral("超出范围")).expect(QStringLiteral("超出范围"));
    edit->setDigits(2);
    edit->setErrorMessage(QStringLiteral("超出范围"));
    edit->setValue(1e9); // clamped to Max with the message
    QCOMPARE(edit->text(), QStringLiteral("99999999.99"));
    focus(edit);
    edit->setText(QStringLiteral("abc"));
    focus(other);
    QCoreApplication::processEvents();
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstWNNumberEdit)
#include "tst_wnnumberedit.moc"
