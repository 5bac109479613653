#pragma once
#include "weylan/records/forms/listscreen.h"
#include "weylan/records/voicepromptrecords.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Speaker;

// 语音提示设置: the spoken prompt texts of dict_yysz in a list, an edit panel beside it, and
// 语音测试, which speaks the text through the station's speaker.
class Tfmyyhc : public TListScreen {
    Q_OBJECT
public:
    // `speaker` may be null (no speech at all); it outlives the screen.
    explicit Tfmyyhc(Speaker* speaker, QWidget* parent = nullptr);

    QLineEdit* suiEdit1;       // 语音使用顺序号
    QLineEdit* suiEdit2;       // 使用点
    QLineEdit* suiEdit3;       // 流水号 of the row loaded (hidden); empty for a new row
    QPlainTextEdit* suiMemo1;  // 语音文本
    QPushButton* suiButton1;   // 语音测试
    QLabel* lbSpeech;          // why the test cannot be heard

    void clickRow(int row);
    void add();
    void modify();
    void save();
    void remove();
    void speakTest();

protected:
    void rowClicked(int row) override { clickRow(row); }
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showSpeechProblem();
    // What the edits showed when the row was loaded (or last saved): a field still showing it
    // was not touched and keeps the stored text, even one an edit cannot show exactly (a memo
    // turns CR LF into one line break).
    struct Shown {
        QString number, point, text;
    };
    Shown shown() const;
    void remember(const VoicePromptRecords::Prompt& stored);

    std::optional<VoicePromptRecords::Prompt> m_loaded;
    Shown m_shown;

    Speaker* m_speaker;
    QTimer* m_speechCheck;
    int m_checksLeft = 0;
};
