#include "platform/ui/entertotab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

// A data-entry form: edit, combo box, editable combo box, check box, radio button, grid, button.
class Form : public QDialog {
public:
    Form()
    {
        auto* lay = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        combo = new QComboBox(this);
        combo->addItems({"甲", "乙", "丙"});
        combo->setCurrentIndex(-1);
        editable = new QComboBox(this);
        editable->setEditable(true);
        editable->setInsertPolicy(QComboBox::NoInsert);
        editable->addItems({"0000", "0001"});
        editable->setCurrentIndex(-1);
        check = new QCheckBox("check", this);
        radio = new QRadioButton("radio", this);
        grid = new QTableWidget(2, 2, this);
        button = new QPushButton("ok", this);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, editable, check, radio, grid, button})
            lay->addWidget(w);
        InstallEnterToTab(this);
    }
    QLineEdit* edit;
    QComboBox* combo;
    QComboBox* editable;
    QCheckBox* check;
    QRadioButton* radio;
    QTableWidget* grid;
    QPushButton* button;
};

class TstEnterToTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterMovesOnFromEditAndRadio();
    void closedComboSelectsFirstAndDropsDown();
    void editableComboKeepsTypedText();
    void checkBoxTogglesAndMovesOn();
    void tabLeavesGrid();
    void otherControlsKeepEnter();

private:
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); QCoreApplication::processEvents(); }
    Form* f = nullptr;
};

void TstEnterToTab::init()
{
    f = new Form;
    f->show();
    QApplication::setActiveWindow(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
}

void TstEnterToTab::cleanup()
{
    delete f;
    f = nullptr;
}

void TstEnterToTab::enterMovesOnFromEditAndRadio()
{
    f->edit->setFocus();
    enter(f->edit);
    QCOMPARE(QApplication::focusWidget(), f->combo);
    f->radio->setFocus();
    enter(f->radio);
    QCOMPARE(QApplication::focusWidget(), f->grid);
}

void TstEnterToTab::closedComboSelectsFirstAndDropsDown()
{
    f->combo->setFocus();
    enter(f->combo);
    // nothing was chosen: the first entry is chosen and the list drops down, the focus stays
    QCOMPARE(f->combo->currentIndex(), 0);
    QVERIFY(f->combo->view()->isVisible());
    // the open list has the keyboard; in the form the focus is still on the combo box
    QCOMPARE(QApplication::focusWidget(), f->combo->view());
    QCOMPARE(f->focusWidget(), f->combo);
    // in the open list: the highlighted entry is taken and the focus moves on
    QTest::keyClick(f->combo->view(), Qt::Key_Down);
    enter(f->combo->view());
    QVERIFY(!f->combo->view()->isVisible());
    QCOMPARE(f->combo->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), f->editable);

    // a chosen entry stays chosen; the list drops down again
    f->combo->setFocus();
    enter(f->combo);
    QCOMPARE(f->combo->currentIndex(), 1);
    QVERIFY(f->combo->view()->isVisible());
    f->combo->hidePopup();
}

void TstEnterToTab::editableComboKeepsTypedText()
{
    f->editable->setFocus();
    QTest::keyClicks(f->editable, "admin");
    enter(f->editable);
    QVERIFY(f->editable->view()->isVisible());
    enter(f->editable->view());
    // a typed code that is not in the list is neither replaced nor added
    QCOMPARE(f->editable->currentText(), QStringLiteral("admin"));
    QCOMPARE(f->editable->count(), 2);
    QCOMPARE(QApplication::focusWidget(), f->check);
}

void TstEnterToTab::checkBoxTogglesAndMovesOn()
{
    f->check->setFocus();
    QVERIFY(!f->check->isChecked());
    enter(f->check);
    QVERIFY(f->check->isChecked());
    QCOMPARE(QApplication::focusWidget(), f->radio);
}

void TstEnterToTab::tabLeavesGrid()
{
    f->grid->setFocus();
    f->grid->setCurrentCell(0, 0);
    QTest::keyClick(f->grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->button);
    QCOMPARE(f->grid->currentColumn(), 0);
}

void TstEnterToTab::otherControlsKeepEnter()
{
    int clicks = 0;
    connect(f->button, &QPushButton::clicked, [&] { ++clicks; });
    f->button->setFocus();
    enter(f->button);
    // a button is not moved away from: it sees the key (and presses itself)
    QCOMPARE(QApplication::focusWidget(), f->button);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(TstEnterToTab)
#include "tst_entertotab.moc"
