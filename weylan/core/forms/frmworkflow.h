#pragma once
#include <QPixmap>
#include <QWidget>

class QLabel;

// The desktop: a borderless child window of the main window filled with the chosen picture.
class TFrmWorkFlow : public QWidget {
    Q_OBJECT
public:
    explicit TFrmWorkFlow(QWidget* parent = nullptr);

    // Loads the picture named by option "5111" from the Imagesbf folder (nothing when the
    // option is missing or empty). A picture that cannot be read is reported; the desktop stays white.
    void LoadChosenPicture();
    // Shows the picture file; false (and the desktop stays as it was) when it cannot be read.
    bool LoadPicture(const QString& file);
    QString pictureFile() const { return m_file; }
    QLabel* MainImg() const { return m_img; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rescale();
    QLabel* m_img;
    QPixmap m_pix;
    QString m_file;
};

// The message shown when a picture file cannot be read.
QString PictureLoadError(const QString& file);
