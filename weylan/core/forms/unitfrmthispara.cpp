/*
 * Sets which station (a SoftSystem row) this computer is and which serial port it uses. fill lists
 * the free stations of one type in cmbSoft. The hidden cmb1 holds, at the same index, a
 * comma-joined record of each station's codes and names, and SoftChosen splits it into m_softNo,
 * m_unitNo and m_typeNo. Save releases the old station, takes the new one with the local IP
 * address, and writes LocPara.ini in the same transaction. Only after the commit does it update
 * the ThisSoft globals.
 */
#include "weylan/core/forms/unitfrmthispara.h"

#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"
#include "platform/ini/inifile.h"
#include "platform/ui/entertotab.h"
#include "platform/base/msg.h"
#include "weylan/core/localaddress.h"
#include "weylan/core/mddictlookup.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
void prompt(const QString& text)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Ok, Msg::Icon::Information);
}

// Sends the trimmed text as a 64-bit integer, so " 12 " becomes 12. Text that does not parse gives
// a LongLong-typed variant built without a parsed value.
QVariant number(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong));
}
}

TFrmThisPara::TFrmThisPara(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmThisPara"));
    setWindowTitle(QStringLiteral("本系统参数设置"));
    cmbSoft = new QComboBox(this);
    cmbSoft->setObjectName(QStringLiteral("cmbSoft"));
    cmb1 = new QComboBox(this);
    cmb1->setObjectName(QStringLiteral("cmb1"));
    // cmb1 is never shown; it only holds the records that run parallel to the cmbSoft items.
    cmb1->setVisible(false);
    cmbComm = new QComboBox(this);
    cmbComm->setObjectName(QStringLiteral("cmbComm"));
    // The items run COMM1 to COMM8, so index i means port i+1; for example, ThisSoftComm 3 selects
    // index 2.
    for (int i = 1; i <= 8; ++i)
        cmbComm->addItem(QStringLiteral("COMM%1").arg(i));
    cmbComm->setCurrentIndex(-1);
    edtType = new QLineEdit(this);
    edtType->setObjectName(QStringLiteral("edtType"));
    edtType->setEnabled(false);
    edtUnit = new QLineEdit(this);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->setEnabled(false);
    edtUnit->setVisible(false);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("系统名称："), cmbSoft);
    form->addRow(QStringLiteral("端 口 号："), cmbComm);
    form->addRow(QStringLiteral("系统类型："), edtType);
    setMinimumWidth(340);

    fill();
    // activated fires only on the operator's choice, not on the setCurrentIndex in fill, so
    // m_softNo stays empty until a station is picked.
    connect(cmbSoft, &QComboBox::activated, this, [this](int i) { Msg::guard([&] { SoftChosen(i); }); });
    InstallEnterToTab(this);
}

void TFrmThisPara::fill()
{
    cmbSoft->clear();
    cmb1->clear();
    Dataset* d = SelectInfo(QStringLiteral(
        "select S.SoftNo,S.SoftName,U.UnitNo,U.UnitName,D.TypeNo,D.TypeName from SoftSystem S "
        "inner join Units U on U.UnitNo=S.UnitNo inner join Dictionary D on D.TypeNo=S.TypeNo "
        "where S.IsUsing=0 and S.TypeNo=? order by S.SoftNo"),
        {QStringLiteral("0003")});
    try {
        if (d) {
            for (d->first(); !d->eof(); d->next()) {
                auto f = [d](const char* name) { return d->fieldByName(QString::fromLatin1(name)).asString(); };
                cmbSoft->addItem(f("SoftName"));
                // SoftChosen reads these fields by position: 0 station number, 1 unit code, 2 type
                // code, 3 unit name, 4 type name.
                cmb1->addItem(QStringList{f("SoftNo"), f("UnitNo"), f("TypeNo"), f("UnitName"), f("TypeName")}.join(','));
            }
        }
    } catch (const DbError&) {
        // the lists keep what was read
    }
    // A stored port outside 1 to 8, or 0 when none is set, leaves the port box empty, and Save
    // then asks for a port.
    if (ThisSoftComm > 0 && ThisSoftComm <= cmbComm->count())
        cmbComm->setCurrentIndex(ThisSoftComm - 1);
    // the station this computer is (in use, so not in the list of free ones)
    cmbSoft->setCurrentIndex(-1);
    // While nothing is chosen, the box shows the current station's name as grey placeholder text.
    cmbSoft->setPlaceholderText(ThisSoftName);
    if (!ThisSoftType.isEmpty())
        edtType->setText(GetTypeName(ThisSoftType));
    if (!ThisSoftUnit.isEmpty())
        edtUnit->setText(GetUnitName(ThisSoftUnit));
    // Clearing the codes makes Save refuse until the operator actively picks a station.
    m_softNo.clear();
    m_unitNo.clear();
    m_typeNo.clear();
}

void TFrmThisPara::SoftChosen(int index)
{
    // An index with no matching record clears the codes and both display fields.
    if (index < 0 || index >= cmb1->count()) {
        m_softNo.clear();
        m_unitNo.clear();
        m_typeNo.clear();
        edtUnit->clear();
        edtType->clear();
        return;
    }
    cmb1->setCurrentIndex(index);
    const QStringList parts = cmb1->itemText(index).split(QLatin1Char(','));
    m_softNo = parts.value(0);
    m_unitNo = parts.value(1);
    m_typeNo = parts.value(2);
    edtUnit->setText(parts.value(3));
    edtType->setText(parts.value(4));
}

bool TFrmThisPara::Save()
{
    if (cmbComm->currentIndex() < 0) {
        prompt(QStringLiteral("端口号不能为空，请选择！"));
        cmbComm->setFocus();
        return false;
    }
    if (m_softNo.isEmpty()) {
        prompt(QStringLiteral("系统名称选择不正确，请重新选择！"));
        return false;
    }
    // A change is only a move from one set station to a different one. The first setup asks
    // nothing and releases nothing.
    const bool change = !ThisSoftNo.isEmpty() && ThisSoftNo != m_softNo;
    if (change && Msg::box(QStringLiteral("提示"), QStringLiteral("您确定更改系统吗？"), Msg::Yes | Msg::No,
                           Msg::Icon::Question) != Msg::Yes)
        return false;
    const int port = cmbComm->currentIndex() + 1;
    {
        // the old station is released and the new one taken together, or neither; the station
        // file is written inside the same transaction, so the database keeps the change only
        // when LocPara.ini holds it too
        Transaction tx(DM->mainConnect);
        // A failed update returns false before the file is written, so LocPara.ini is untouched.
        if (change && !ExecSQLStr(QStringLiteral("update SoftSystem set IsUsing=0,IPAddress='' where SoftNo=?"),
                                  {number(ThisSoftNo)}))
            return false;
        if (!ExecSQLStr(QStringLiteral("update SoftSystem set IsUsing=1,IPAddress=? where SoftNo=?"),
                        {LocalIpAddress(), number(m_softNo)}))
            return false;
        TIniFile ini(AppPaths::file(QStringLiteral("LocPara.ini")));
        const QString ts = QStringLiteral("ThisSoft");
        auto values = [&ts](const QString& no, const QString& name, const QString& type, const QString& unit, int comm) {
            return QList<TIniFile::Value>{{ts, QStringLiteral("SoftNo"), no},
                                          {ts, QStringLiteral("SoftName"), name},
                                          {ts, QStringLiteral("SoftType"), type},
                                          {ts, QStringLiteral("SoftUnit"), unit},
                                          {ts, QStringLiteral("SoftComm"), QString::number(comm)}};
        };
        // A file that cannot be written rolls the database back explicitly and names the file's
        // error in the box.
        if (!ini.WriteStrings(values(m_softNo, cmbSoft->currentText(), m_typeNo, m_unitNo, port))) {
            tx.rollback();
            Msg::box(QStringLiteral("提示"),
                     QStringLiteral("本系统参数保存失败，系统选择未更改。\n") + ini.errorString(), Msg::Ok,
                     Msg::Icon::Error);
            return false;
        }
        // If the commit fails, the file is rewritten with the previous ThisSoft values and the
        // error is rethrown, so the globals and the operation log stay unchanged.
        try {
            tx.commit();
        } catch (const DbError&) {
            // the database did not take it: the file goes back to what it held
            ini.WriteStrings(values(ThisSoftNo, ThisSoftName, ThisSoftType, ThisSoftUnit, ThisSoftComm));
            throw;
        }
    }
    // The globals change only after a successful commit, so the running program never reports a
    // station that the database does not hold.
    ThisSoftNo = m_softNo;
    ThisSoftName = cmbSoft->currentText();
    ThisSoftType = m_typeNo;
    ThisSoftUnit = m_unitNo;
    ThisSoftComm = port;
    WriteOperateLog(QStringLiteral("0408"),
                    QStringLiteral("本地系统编号：") + ThisSoftNo + QStringLiteral("；端口号：") + QString::number(port));
    accept();
    return true;
}
