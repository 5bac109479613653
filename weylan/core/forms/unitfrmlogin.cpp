/*
 * Runs the login dialog. The operator picks or types a code; leaving the code field looks the
 * operator up, and 确认 checks the password and sets the session globals. The look-up fills CurOpNo,
 * CurOpName and CurOpPwd and records which code was checked and with what outcome, so confirm()
 * repeats it only when needed. The code admin skips the table, gets full rights and has one try.
 * Table operators share a run-wide FailedLoginCount that ends the dialog at the third wrong
 * password.
 */
#include "weylan/core/forms/unitfrmlogin.h"

#include "platform/cipher/secu.h"
#include "platform/db/dberror.h"
#include "platform/ui/entertotab.h"
#include "platform/base/msg.h"
#include "weylan/core/localaddress.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/menurights.h"
#include "weylan/core/operatorstore.h"
#include "weylan/core/forms/unitfrmmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAdmin = QStringLiteral("admin");

void prompt(const QString& text, Msg::Icon icon = Msg::Icon::Warning)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Ok, icon);
}
}

TFrmLogin::TFrmLogin(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    setModal(true);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    pal.setColor(QPalette::WindowText, Qt::white);
    top->setPalette(pal);
    Label1 = new QLabel(QStringLiteral("欢迎使用称重管理系统") + AppVersion, top);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label1->setFont(f);
    auto* topLay = new QHBoxLayout(top);
    topLay->addWidget(Label1);

    edtCode = new QComboBox(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setEditable(true);
    edtCode->setInsertPolicy(QComboBox::NoInsert);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setEnabled(false);
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    edtPass->setMaxLength(8);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户代码："), edtCode);
    form->addRow(QStringLiteral("用户姓名："), edtName);
    form->addRow(QStringLiteral("登录口令："), edtPass);

    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("进入本系统"));
    BitBtn2 = new QPushButton(QStringLiteral("结束"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("退出本系统"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(top);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(380);

    // the code list; an unreadable table leaves it empty
    try {
        // If the table cannot be read, the error is logged and the dialog still opens, and the
        // operator can type a code by hand.
        edtCode->addItems(OperatorStore::operatorCodes());
    } catch (const DbError& e) {
        WriteErrorLog(e.message(), QStringLiteral("mdPublic=>SelectInfo"),
                      QStringLiteral("公用选择查询函数执行异常：select DISTINCT OpNo from Operator order by OpNo"));
    }
    // No code is preselected: the index is cleared and the edit text emptied, so the field starts
    // blank even when the list has entries.
    edtCode->setCurrentIndex(-1);
    edtCode->setEditText(QString());

    connect(BitBtn1, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Focus is watched application-wide because the combo's line edit holds focus while typing.
    // The look-up runs when focus leaves the combo for another widget of this dialog.
    connect(qApp, &QApplication::focusChanged, this, &TFrmLogin::onFocusChanged);
    InstallEnterToTab(this);
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edtCode->setFocus();
}

QString TFrmLogin::typedCode() const
{
    return edtCode->currentText().trimmed();
}

void TFrmLogin::onFocusChanged(QWidget* old, QWidget* now)
{
    if (!old || (old != edtCode && old != edtCode->lineEdit()))
        return;
    // Moving to 结束, within the combo, to nothing or to another window does not look up, so 结束 can
    // end the dialog without an "operator not found" box.
    if (!now || now == BitBtn2 || now == edtCode || now == edtCode->lineEdit() || !isAncestorOf(now))
        return;
    // leaving again without a change: the operator stays as looked up
    if (m_lookedUp && typedCode() == m_lookedCode)
        return;
    Msg::guard([this] { edtCodeExit(); });
}

void TFrmLogin::edtCodeExit()
{
    // Re-entry guard: the prompt and setFocus inside a look-up move focus, which would call back
    // through onFocusChanged.
    if (m_inExit)
        return;
    m_inExit = true;
    const QString code = typedCode();
    // State is reset before the look-up. A thrown DbError therefore leaves m_lookupOk false and
    // m_readError set.
    m_lookedUp = true;
    m_lookupOk = false;
    m_lookedCode = code;
    m_readError.clear();
    // The code is compared after trimming and is case-sensitive. admin never touches the table,
    // and edtName is not filled for it.
    if (code == kAdmin) {
        CurOpNo = kAdmin;
        CurOpName = kAdmin;
        CurOpPwd = AdminPassword();
        m_lookupOk = true;
        m_inExit = false;
        return;
    }
    try {
        const std::optional<MyStruct> op = OperatorStore::find(code);
        // A missing code leaves the previous CurOp* values in place, but m_lookupOk false keeps
        // confirm() from accepting them.
        if (!op) {
            prompt(QStringLiteral("指定操作员不存在，请重新输入！"), Msg::Icon::Information);
            edtCode->setFocus();
        } else {
            CurOpNo = op->OpNo;
            CurOpName = op->OpName;
            CurOpPwd = op->OpPwd;
            edtName->setText(op->OpName);
            m_lookupOk = true;
        }
    } catch (const DbError& e) {
        WriteErrorLog(e.message(), QStringLiteral("TLogIN_FORM.edtCodeExit"), QStringLiteral("取操作员信息行异常"));
        m_readError = e.userMessage();
    }
    m_inExit = false;
}

void TFrmLogin::confirm()
{
    // The look-up is repeated when none ran, when the code changed since the last one, or when the
    // last read failed. An example is a code typed and 确认 pressed without focus ever leaving the
    // combo.
    if (!m_lookedUp || typedCode() != m_lookedCode || !m_readError.isEmpty())
        edtCodeExit();
    if (!m_readError.isEmpty()) {
        // the database cannot be read: no password was compared, so no attempt counts
        prompt(m_readError);
        return;
    }
    const QString typed = TypedPassword(edtPass->text());

    if (m_lookupOk && CurOpNo == kAdmin) {
        // the built-in administrator: one attempt per showing, not counted
        if (typed != AdminPassword()) {
            prompt(QStringLiteral("操作员口令输入错误！"));
            Accepted = false;
            finish(false);
            return;
        }
        Accepted = true;
        if (auto* main = qobject_cast<TFrmMain*>(parentWidget()))
            main->setStatusPanel(1, QStringLiteral("工作人员：") + CurOpName);
        LoginOk = true;
        CurRights = FullMenuRightsList();
        finish(true);
        return;
    }

    // An operator whose code was not found never matches (also not the one looked up before).
    if (!m_lookupOk || EncryStrDES(typed) != CurOpPwd) {
        // FailedLoginCount is never reset, so failures add up across showings. For example, two
        // failures now and one after a re-login reach 3 and reject.
        ++FailedLoginCount;
        if (FailedLoginCount < 3) {
            prompt(QStringLiteral("操作员口令输入错误，请重新输入！"));
            edtPass->setFocus();
            return;
        }
        // With LoginMode "2" the closing notice is skipped, and only the plain wrong-password box
        // follows.
        if (LoginMode != QLatin1String("2"))
            prompt(QStringLiteral("口令输入错误且已经超过3次，系统关闭！"));
        prompt(QStringLiteral("操作员口令输入错误！"));
        Accepted = false;
        finish(false);
        return;
    }

    // CatalogueOperator gets the full list, like admin; everyone else gets rights built from the
    // menu codes allowed to them.
    if (CurOpNo == CatalogueOperator()) {
        CurRights = FullMenuRightsList();
    } else {
        CurRights.clear();
        QStringList codes;
        try {
            codes = OperatorStore::allowedMenuCodes(CurOpNo);
        } catch (const DbError& e) {
            // the rights could not be read: say that the database failed, not that the
            // operator has no rights; the dialog stays open for another try
            WriteErrorLog(e.message(), QStringLiteral("mdPublic=>SelectInfo"),
                          QStringLiteral("公用选择查询函数执行异常：Select * from t_meun_t"));
            prompt(e.userMessage());
            return;
        }
        // With no codes the dialog stays open, nothing is counted and Accepted stays false.
        if (codes.isEmpty()) {
            prompt(QStringLiteral("该用户在本系统中不具备操作权限！"));
            return;
        }
        CurRights = RightsListFromCodes(codes);
    }
    Accepted = true;
    if (auto* main = qobject_cast<TFrmMain*>(parentWidget()))
        main->setStatusPanel(1, QStringLiteral("工作人员：") + CurOpName);
    LoginOk = true;
    // Only table operators reach this audit row; the admin path returns before it.
    WriteOperateLog(QStringLiteral("0401"), QStringLiteral("登陆IP：") + LocalIpAddress(), QString());
    finish(true);
}

void TFrmLogin::finish(bool ok)
{
    // closing from 确认: the main window applies the rights again
    if (auto* main = qobject_cast<TFrmMain*>(parentWidget()))
        main->ApplyRights();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}
