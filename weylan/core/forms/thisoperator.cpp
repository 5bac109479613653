/*
 * Lets the logged-in operator change his own name and password. The constructor fills the number
 * and name fields from the current-operator globals CurOpNo and CurOpName, and leaves the three
 * password fields empty. The confirm button runs confirm, which checks the old password against
 * CurOpPwd, checks the new name and password, and writes them with
 * OperatorStore::updateOwnAccount. Only after the database reports a changed row does it update
 * CurOpPwd and CurOpName, log the operation and close the dialog.
 */
#include "weylan/core/forms/thisoperator.h"

#include "platform/ui/named.h"
#include "platform/cipher/secu.h"
#include "platform/db/dberror.h"
#include "platform/ui/entertotab.h"
#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/operatorstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Ui::passwordEdit;

// Shows a warning box with a single Yes button, then moves focus to the field at fault so the
// operator can retype it; a null focus leaves focus where it was.
void warn(const QString& text, QWidget* focus)
{
    Msg::box(QStringLiteral("提示"), text, Msg::Yes, Msg::Icon::Warning);
    if (focus)
        focus->setFocus();
}

}

TfrmThisOperator::TfrmThisOperator(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmThisOperator"));
    setWindowTitle(QStringLiteral("当前用户管理"));
    edtNo = new QLineEdit(this);
    edtNo->setObjectName(QStringLiteral("edtNo"));
    // The number can't be edited because confirm passes it to updateOwnAccount as the key of the
    // account to change.
    edtNo->setEnabled(false);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(OperatorNameWidth());
    edtOldPwd = passwordEdit(this, "edtOldPwd");
    edtPwd = passwordEdit(this, "edtPwd");
    edtPwdAgain = passwordEdit(this, "edtPwdAgain");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户编号:"), edtNo);
    form->addRow(QStringLiteral("用户名称:"), edtName);
    form->addRow(QStringLiteral("原 口 令:"), edtOldPwd);
    form->addRow(QStringLiteral("口    令:"), edtPwd);
    form->addRow(QStringLiteral("口令确认:"), edtPwdAgain);
    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(BitBtn1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(b);

    // Only the number and name are prefilled, so the old password has to be typed every time.
    edtNo->setText(CurOpNo);
    edtName->setText(CurOpName);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    InstallEnterToTab(this);
}

void TfrmThisOperator::confirm()
{
    // CurOpPwd holds the encrypted form, since it is assigned the EncryStrDES result below, so the
    // typed old password is encrypted before the two are compared.
    if (EncryStrDES(TypedPassword(edtOldPwd->text())) != CurOpPwd) {
        warn(QStringLiteral("原口令输入不正确，当前用户信息不能修改!"), edtOldPwd);
        return;
    }
    // Trimming makes a name of spaces only count as empty and stores the name without surrounding
    // blanks.
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("用户名称不能为空，请输入!"), edtName);
        return;
    }
    const QString pwd = TypedPassword(edtPwd->text());
    if (pwd.isEmpty()) {
        warn(QStringLiteral("用户口令不能为空，请输入!"), edtPwd);
        return;
    }
    // On a mismatch both new-password fields are cleared and focus returns to the first, while the
    // name and old password stay as typed.
    if (pwd != TypedPassword(edtPwdAgain->text())) {
        edtPwd->clear();
        edtPwdAgain->clear();
        warn(QStringLiteral("两次输入口令不一致，请重新输入!"), edtPwd);
        return;
    }
    // The new password is stored in the same encrypted form that the old-password check compares
    // against.
    const QString stored = EncryStrDES(pwd);
    int changed = 0;
    try {
        // Returns the number of rows changed, which the check below needs.
        changed = OperatorStore::updateOwnAccount(edtNo->text(), name, stored);
    } catch (const DbError& e) {
        // the database's text comes without the row it refused (it holds the password)
        WriteErrorLog(e.message(), QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常update Operator"));
        // Only the data layer's user message is shown; the raw database text goes to the error
        // log.
        Msg::box(QStringLiteral("提示"), QStringLiteral("用户口令修改失败！") + QLatin1Char('\n') + e.userMessage(), Msg::Ok,
                 Msg::Icon::Error);
        return;
    }
    if (changed < 1) {
        // no row of the operator table holds this operator (the built-in administrator)
        Msg::box(QStringLiteral("提示"), QStringLiteral("用户口令修改失败！"), Msg::Ok, Msg::Icon::Error);
        return;
    }
    // The globals change only after the update succeeded, so memory and table stay in step, and
    // the next old-password check uses the new password.
    CurOpPwd = stored;
    CurOpName = name;
    WriteOperateLog(QStringLiteral("0414"), QString(), QString());
    Msg::box(QStringLiteral("提示"), QStringLiteral("用户口令修改成功!"), Msg::Ok, Msg::Icon::Information);
    // Closes the dialog with the Accepted result.
    accept();
}
