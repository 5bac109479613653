#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;

// The splash shown while start-up connects the databases.
class TfrmInit : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInit(QWidget* parent = nullptr);
    QLabel* versionLabel() const { return m_version; }
    QProgressBar* ProgressBar1() const { return m_progress; }
    // Sets the progress bar and lets the splash repaint.
    void setProgress(int value);

private:
    QLabel* m_version;
    QProgressBar* m_progress;
};
