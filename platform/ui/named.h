#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

// Controls made with the object name tests and stored layouts find them by.
namespace Ui {
template <class W, class... Args>
W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QLineEdit* edit(QWidget* parent, const char* name)
{
    return named<QLineEdit>(parent, name);
}

// An editable list offering `items`.
inline QComboBox* editableList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(true);
    c->addItems(items);
    return c;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named<QPushButton>(parent, name, caption);
}

// A password edit: masked, at most `maxLength` characters typed.
inline QLineEdit* passwordEdit(QWidget* parent, const char* name, int maxLength = 8)
{
    auto* e = edit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(maxLength);
    return e;
}
}
