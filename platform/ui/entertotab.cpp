/*
 * Makes Enter move on to the next control in data-entry forms. InstallEnterToTab parents an
 * application-wide event filter to the form. That filter passes key presses aimed at the focused
 * control inside the form to EnterToTab, and handles Enter in an open combo list itself. Each
 * action that moves on ends in FocusNextControl, which walks the window's focus chain the way Tab
 * does.
 */
#include "platform/ui/entertotab.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace {
bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The combo box whose dropped-down list holds `w`, or nullptr.
QComboBox* comboOfPopup(QWidget* w)
{
    // Stops at the nearest combo box ancestor. It counts only when w is its view, lies inside the
    // view, or is the view's parent widget; otherwise the result is nullptr.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* c = qobject_cast<QComboBox*>(p)) {
            QWidget* view = c->view();
            if (view && (view == w || view->isAncestorOf(w) || w == view->parentWidget()))
                return c;
            return nullptr;
        }
    }
    return nullptr;
}

// A cell editor inside a grid: the grid itself handles its keys.
bool insideItemView(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

bool enterInPopup(QComboBox* c)
{
    // The highlighted row is read before hidePopup. An invalid highlight leaves the box's index,
    // and so an editable box's typed text, unchanged.
    const QModelIndex cur = c->view()->currentIndex();
    c->hidePopup();
    if (cur.isValid() && cur.row() != c->currentIndex())
        c->setCurrentIndex(cur.row());
    // posted: closing the list hands the focus back to the box first
    QPointer<QComboBox> box(c);
    // The QPointer and the context object both keep the posted call from touching a box that has
    // been destroyed in between.
    QTimer::singleShot(0, c, [box] {
        if (box)
            FocusNextControl(box);
    });
    return true;
}

bool enterInCombo(QComboBox* c)
{
    int typed = -1;
    bool chosen = c->currentIndex() >= 0;
    if (c->isEditable()) {
        // An editable box counts as chosen when something is typed; the typed text is kept.
        const QString text = c->currentText();
        chosen = !text.isEmpty();
        typed = text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString);
    }
    if (!chosen && c->count() > 0)
        c->setCurrentIndex(0);
    c->showPopup();
    // For an editable box with text, the list highlights the exact match, found ignoring case, or
    // nothing. Enter in the list then keeps a typed text that matches no entry. An empty editable
    // box was set to entry 0 above.
    if (c->isEditable() && chosen) {
        if (typed >= 0)
            c->view()->setCurrentIndex(c->model()->index(typed, c->modelColumn(), c->rootModelIndex()));
        else
            c->view()->setCurrentIndex(QModelIndex());
    }
    return true;
}

class EnterToTabFilter : public QObject {
public:
    explicit EnterToTabFilter(QWidget* form)
        : QObject(form), m_form(form)
    {
        qApp->installEventFilter(this);
    }
    ~EnterToTabFilter() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        const bool press = e->type() == QEvent::KeyPress;
        if ((!press && e->type() != QEvent::ShortcutOverride) || !obj->isWidgetType() || !m_form)
            return false;
        auto* w = static_cast<QWidget*>(obj);
        auto* k = static_cast<QKeyEvent*>(e);
        if (QComboBox* c = comboOfPopup(w)) {
            // keys of an open list: only the list's own view, once. The list takes Enter as a
            // shortcut before the key itself arrives.
            if (!m_form->isAncestorOf(c) || w != c->view() || !isEnter(k))
                return false;
            k->accept();
            // The ShortcutOverride of an Enter usually comes first and closes the list here. The
            // key press that follows finds the view hidden and is swallowed, so the box does not
            // get the same Enter again.
            if (c->view()->isVisible())
                return enterInPopup(c);
            return press; // the key of an Enter already used up
        }
        // Only a press addressed to the focus widget is handled, and only when that widget is the
        // form or lies inside it, so each key is acted on once and other windows are untouched.
        if (!press || w != QApplication::focusWidget() || (w != m_form && !m_form->isAncestorOf(w)))
            return false;
        if (EnterToTab(w, k)) {
            k->accept();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_form;
};
}

void FocusNextControl(QWidget* from)
{
    if (!from)
        return;
    QWidget* win = from->window();
    QWidget* start = from->focusProxy() ? from->focusProxy() : from;
    // The walk starts after the focus proxy when there is one and stops on coming back round to
    // it. If no control qualifies, the focus stays where it is.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w->window() != win || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!w->isVisibleTo(win) || !w->isEnabled() || w->isWindow())
            continue;
        if (from->isAncestorOf(w))
            continue; // the parts of a compound control
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

bool EnterKeepsFormOpen(QWidget* form, QKeyEvent* key)
{
    if (!form->focusWidget() && EnterToTab(form, key))
        return true;
    // Every Enter counts as used up, whether or not EnterToTab acted, so the dialog's default
    // button never closes the form.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool EnterToTab(QWidget* activeControl, QKeyEvent* key)
{
    if (!activeControl || !key || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QWidget* w = activeControl;
    if (isEnter(key)) {
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->view() && c->view()->isVisible())
                return enterInPopup(c);
            return enterInCombo(c);
        }
        if (auto* cb = qobject_cast<QCheckBox*>(w)) {
            cb->click();
            FocusNextControl(cb);
            return true;
        }
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // A cell editor inside a grid leaves Enter to the grid. Other controls, such as push
            // buttons, fall through to false below and keep their own Enter.
            if (insideItemView(w))
                return false;
            FocusNextControl(w);
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) && qobject_cast<QAbstractItemView*>(w)
        && !qobject_cast<QComboBox*>(w->parentWidget())) {
        FocusNextControl(w);
        return true;
    }
    return false;
}

void InstallEnterToTab(QWidget* form)
{
    if (form)
        new EnterToTabFilter(form);
}
