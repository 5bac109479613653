/*
 * Checks that QtTranslations::install loads Qt's own Chinese catalogue, so that
 * QCoreApplication::translate returns Chinese for the file, print and colour dialogs and for the
 * standard buttons. It also checks that a directory without the catalogue makes install return
 * false with an error naming both the file and the directory. The missing-catalogue slot must run
 * before the others, because once a catalogue is installed the English result of translate no
 * longer holds. QtTest runs private slots in the order they are declared.
 */
#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Qt's own dialogs speak the program's language: the texts of the file, print and colour
// dialogs and of the standard buttons come from Qt's Chinese catalogue.
class TstQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void missingCatalogueKeepsEnglish();
    void qtTextsInChinese_data();
    void qtTextsInChinese();
    void standardButtonsInChinese();
};

void TstQtTranslations::missingCatalogueKeepsEnglish()
{
    // runs first: nothing is installed yet
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QString error;
    QVERIFY(!QtTranslations::install(&error, empty.path()));
    QVERIFY2(error.contains(QStringLiteral("qtbase_zh_CN.qm")), qPrintable(error));
    QVERIFY2(error.contains(empty.path()), qPrintable(error));
    // With nothing installed, translate hands back the source text unchanged.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

void TstQtTranslations::qtTextsInChinese_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("file name") << "QFileDialog" << "File &name:" << "文件名称(&N)：";
    QTest::newRow("look in") << "QFileDialog" << "Look in:" << "查找范围：";
    QTest::newRow("save") << "QFileDialog" << "&Save" << "保存(&S)";
    QTest::newRow("print to pdf") << "QPrintDialog" << "Print to File (PDF)" << "打印到文件(PDF)";
    QTest::newRow("print") << "QPrintDialog" << "Print" << "打印";
    QTest::newRow("colour") << "QColorDialog" << "Select Color" << "选择颜色";
    // what the catalogue lacks: the file dialog's type column
    QTest::newRow("folder") << "QAbstractFileIconProvider" << "Folder" << "文件夹";
    QTest::newRow("drive") << "QAbstractFileIconProvider" << "Drive" << "驱动器";
}

void TstQtTranslations::qtTextsInChinese()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    QString error;
    // install runs again for every data row, so each row also checks that installing a second time
    // still succeeds.
    QVERIFY2(QtTranslations::install(&error), qPrintable(error));
    // translate takes char pointers, so the context and source are turned to Latin-1; every row
    // uses plain ASCII keys.
    QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), source.toLatin1().constData()), chinese);
}

void TstQtTranslations::standardButtonsInChinese()
{
    QVERIFY(QtTranslations::install());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // The Ok text may carry a mnemonic ampersand, which is stripped before comparing.
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("确定"));
}

QTEST_MAIN(TstQtTranslations)
#include "tst_qttranslations.moc"
