/*
 * Builds the voice prompt screen on TListScreen over Dict_yysz: order number, 使用点 and text in a
 * panel with a hidden key edit, plus a test button that speaks the text through an optional
 * Speaker. Clicking a row loads the prompt and remembers both the stored record and what the panel
 * showed. 保存 then sends the stored value for every field still showing its loaded text, so an
 * untouched field is written back exactly as loaded. After a test, a timer keeps asking the
 * speaker for a problem for a while.
 */
#include "weylan/records/forms/yyhc.h"

#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/speech/speaker.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/entertotab.h"
#include "platform/ui/named.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/listprint.h"
#include "weylan/records/voicepromptrecords.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QList<TListScreen::Tool> kTools = {
    {"ToolButton1", "退出"},  {"ToolButton3", "导出"},  {"ToolButton9", "打印"},  {nullptr, nullptr},
    {"ToolButton13", "刷新"}, {"ToolButton14", "首项"}, {"ToolButton15", "前项"}, {"ToolButton16", "后项"},
    {"ToolButton17", "末项"}, {nullptr, nullptr},       {"ToolButton11", "查找"}, {"ToolButton12", "筛选"},
    {nullptr, nullptr},       {"ToolButton4", "添加"},  {"ToolButton6", "删除"},  {"ToolButton5", "修改"},
    {"ToolButton8", "保存"}};
}

Tfmyyhc::Tfmyyhc(Speaker* speaker, QWidget* parent)
    : TListScreen(QStringLiteral("fmyyhc"), QStringLiteral("语音提示设置"), QStringLiteral("Dict_yysz"),
                  QStringLiteral("流水号"), kTools, parent),
      m_speaker(speaker), m_speechCheck(new QTimer(this))
{
    suiEdit1 = Ui::edit(this, "suiEdit1");
    // New numbers are limited to 10 characters; clickRow widens the limit for longer stored ones.
    suiEdit1->setMaxLength(10);
    suiEdit2 = Ui::edit(this, "suiEdit2");
    suiEdit3 = Ui::edit(this, "suiEdit3");
    suiEdit3->hide();
    suiMemo1 = Ui::named<QPlainTextEdit>(this, "suiMemo1");
    suiButton1 = Ui::button(this, "suiButton1", QStringLiteral("语音测试"));
    suiButton1->setAutoDefault(false);
    lbSpeech = Ui::named<QLabel>(this, "lbSpeech");
    lbSpeech->setWordWrap(true);
    lbSpeech->hide();
    auto* panel = new QFormLayout;
    panel->addRow(QStringLiteral("语音使用顺序号："), suiEdit1);
    panel->addRow(QStringLiteral("使用点："), suiEdit2);
    panel->addRow(QStringLiteral("语音文本："), suiMemo1);
    side()->addLayout(panel);
    side()->addWidget(suiButton1);
    side()->addWidget(lbSpeech);
    side()->addStretch(1);
    suiEdit1->installEventFilter(this);

    // The print button is hidden, though its handler stays bound.
    button("ToolButton9")->hide();
    onTool("ToolButton9", [this] { OpenListPrint(table(), this); });
    onTool("ToolButton3", [this] { exportGrid(); });
    onTool("ToolButton11", [this] { find(); });
    onTool("ToolButton4", [this] { add(); });
    onTool("ToolButton6", [this] { remove(); });
    onTool("ToolButton5", [this] { modify(); });
    onTool("ToolButton8", [this] { save(); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { Msg::guard([this] { speakTest(); }); });
    // the engine finds out about a missing sound device while it speaks: look a few times
    m_speechCheck->setInterval(300);
    connect(m_speechCheck, &QTimer::timeout, this, [this] {
        showSpeechProblem();
        if (--m_checksLeft <= 0 || lbSpeech->isVisible())
            m_speechCheck->stop();
    });

    reopenList();
}

void Tfmyyhc::clickRow(int row)
{
    const QString key = keyOfRow(row);
    if (key.isEmpty())
        return;
    std::optional<VoicePromptRecords::Prompt> p;
    try {
        p = VoicePromptRecords(DM->mainConnect).load(key);
    } catch (const DbError& e) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("读取失败：") + e.message(), Msg::Ok, Msg::Icon::Error);
        return;
    }
    if (!p)
        return;
    // a longer number stored by another station is shown whole
    suiEdit1->setMaxLength(qMax(10, int(p->number.size())));
    suiEdit1->setText(p->number);
    suiEdit2->setText(p->point);
    suiEdit3->setText(p->key);
    suiMemo1->setPlainText(p->text);
    // Remembered after the edits are filled, so m_shown matches the panel exactly.
    remember(*p);
}

Tfmyyhc::Shown Tfmyyhc::shown() const
{
    return {suiEdit1->text(), suiEdit2->text(), suiMemo1->toPlainText()};
}

void Tfmyyhc::remember(const VoicePromptRecords::Prompt& stored)
{
    m_loaded = stored;
    m_shown = shown();
}

void Tfmyyhc::add()
{
    // With nothing remembered, save() sends every field as typed.
    m_loaded.reset();
    suiEdit1->setMaxLength(10);
    suiEdit1->clear();
    suiEdit2->clear();
    suiEdit3->clear();
    suiMemo1->clear();
    suiEdit1->setFocus();
}

void Tfmyyhc::modify()
{
    // Shows only a hint and moves the cursor to the grid.
    Msg::showMessage(QStringLiteral("请您选择一条记录然后在右边编辑，编辑完再保存!"));
    suiDBGrid1->setFocus();
}

void Tfmyyhc::save()
{
    using F = VoicePromptRecords::Field;
    const Shown now = shown();
    std::optional<VoicePromptRecords::Prompt> loaded;
    // The remembered record counts only while suiEdit3 still holds its key; after add() or a
    // different key it is ignored.
    if (m_loaded && m_loaded->key == suiEdit3->text())
        loaded = m_loaded;
    // a field that still shows what was loaded is the stored text
    const auto field = [&](const QString& typed, const QString& shownAtLoad, const QString& stored) {
        return loaded && typed == shownAtLoad ? stored : typed;
    };
    const VoicePromptRecords::Outcome o = VoicePromptRecords(DM->mainConnect)
                                              .save(suiEdit3->text(), field(now.number, m_shown.number, loaded ? loaded->number : QString()),
                                                    field(now.point, m_shown.point, loaded ? loaded->point : QString()),
                                                    field(now.text, m_shown.text, loaded ? loaded->text : QString()), loaded);
    // A duplicate is reported as information, an outcome naming a field as a warning, and anything
    // else as an error. The cursor then goes to the named field.
    if (!o.ok) {
        if (o.duplicate)
            Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Information);
        else if (o.focus != F::None)
            Msg::box(QStringLiteral("提示"), o.message, Msg::Yes, Msg::Icon::Warning);
        else
            Msg::box(QStringLiteral("提示"), o.message, Msg::Ok, Msg::Icon::Error); // what was typed stays
        if (o.focus == F::Number)
            suiEdit1->setFocus();
        else if (o.focus == F::Point)
            suiEdit2->setFocus();
        else if (o.focus == F::Text)
            suiMemo1->setFocus();
        return;
    }
    // a new row is now the row loaded: a second 保存 updates it instead of adding another
    suiEdit3->setText(o.key);
    // The stored record returned by the store becomes the new baseline for untouched fields.
    remember(o.stored);
    reopenList();
    Msg::showMessage(QStringLiteral("保存成功!"));
}

void Tfmyyhc::remove()
{
    if (suiEdit3->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("提示"), QStringLiteral("对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！"),
                 Msg::Ok, Msg::Icon::Information);
        return;
    }
    if (Msg::box(QStringLiteral("提示"), QStringLiteral("您确定要删除“") + suiEdit1->text() + QStringLiteral("”记录吗？"),
                 Msg::Yes | Msg::No, Msg::Icon::Question)
        != Msg::Yes)
        return;
    // An empty error text means the record was deleted.
    const QString error = VoicePromptRecords(DM->mainConnect).remove(suiEdit3->text());
    if (!error.isEmpty()) {
        Msg::box(QStringLiteral("提示"), error, Msg::Ok, Msg::Icon::Error);
        return;
    }
    reopenList();
    // Forgetting the record makes the next 保存 a new row.
    m_loaded.reset();
    suiEdit1->clear();
    suiEdit2->clear();
    suiEdit3->clear();
}

void Tfmyyhc::speakTest()
{
    const QString text = suiMemo1->toPlainText().trimmed();
    // Empty text does nothing.
    if (text.isEmpty())
        return;
    if (m_speaker)
        m_speaker->speak(text);
    // Without a speaker, the no-engine text appears at once. Polling starts only when a speaker
    // exists and no problem is shown yet.
    showSpeechProblem();
    if (!lbSpeech->isVisible() && m_speaker) {
        m_checksLeft = 20;
        m_speechCheck->start();
    }
}

void Tfmyyhc::showSpeechProblem()
{
    const QString problem = m_speaker ? m_speaker->problem() : QStringLiteral("本机没有语音引擎");
    // No problem leaves the label as it is; once shown, it stays visible.
    if (problem.isEmpty())
        return;
    lbSpeech->setText(QStringLiteral("语音提示不可用（") + problem + QStringLiteral("），无法试听。"));
    lbSpeech->show();
}

bool Tfmyyhc::eventFilter(QObject* o, QEvent* e)
{
    if (o == suiEdit1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the order number moves to 使用点.
            suiEdit2->setFocus();
            return true;
        }
    }
    return TListScreen::eventFilter(o, e);
}

void Tfmyyhc::keyPressEvent(QKeyEvent* e)
{
    // When EnterKeepsFormOpen returns true, the key is not passed on to the base screen.
    if (EnterKeepsFormOpen(this, e))
        return;
    TListScreen::keyPressEvent(e);
}

void Tfmyyhc::resizeEvent(QResizeEvent* e)
{
    TListScreen::resizeEvent(e);
    // After each resize the screen is recentred on its display's available area.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
