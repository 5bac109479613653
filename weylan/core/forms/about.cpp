#include "weylan/core/forms/about.h"

#include "weylan/core/mdpublic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_about::TFm_about(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_about"));
    setWindowTitle(QStringLiteral("关于主题"));
    auto* title = new QLabel(QStringLiteral("称重管理系统"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    // The title is bold and 8 points larger than the label's own font.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* platform = new QLabel(QStringLiteral("FOR WIN9X/NT,2000,WINXP"), this);
    platform->setObjectName(QStringLiteral("lblPlatform"));
    lblPhone = new QLabel(this);
    lblPhone->setObjectName(QStringLiteral("lblPhone"));
    lblPerson = new QLabel(this);
    lblPerson->setObjectName(QStringLiteral("lblPerson"));
    lblFax = new QLabel(this);
    lblFax->setObjectName(QStringLiteral("lblFax"));
    lblWebsite = new QLabel(this);
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    // The website line is still given its text by fill(), like the other contact lines, but it is
    // never shown.
    lblWebsite->setVisible(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("本软件受著作权法保护。未经许可，不得复制、修改或传播本软件的全部或部分内容。\n"
                                       "使用中如有问题，请与上面的联系人联系。"));
    Memo1->setMaximumHeight(90);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(lblVersion);
    lay->addWidget(platform);
    lay->addWidget(lblPhone);
    lay->addWidget(lblPerson);
    lay->addWidget(lblFax);
    lay->addWidget(lblWebsite);
    lay->addWidget(Memo1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnOk);
    lay->addLayout(b);
    setMinimumWidth(420);
    // Filling here gives the labels their text even before the first show event.
    fill();
}

void TFm_about::showEvent(QShowEvent* e)
{
    // Refills before the base show handling, so the dialog is never drawn with stale contact or
    // version text.
    fill();
    QDialog::showEvent(e);
}

void TFm_about::fill()
{
    lblVersion->setText(AppVersion);
    lblPhone->setText(QStringLiteral("联系电话:") + ContactPhone);
    lblPerson->setText(QStringLiteral("联系人:") + ContactPerson);
    lblFax->setText(QStringLiteral("传真:") + ContactFax);
    // Each contact line is its fixed caption followed directly by the shared value; an empty value
    // leaves only the caption.
    lblWebsite->setText(QStringLiteral("网站:") + ContactWebsite);
}
