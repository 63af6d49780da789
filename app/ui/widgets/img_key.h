// A key that shows an image from the resource volume, with an optional
// caption beside it; dimmed while pressed or disabled. The image may be
// turned (tenths of a degree), as the refresh key does while a scan runs.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QString>

class img_key : public QAbstractButton {
    Q_OBJECT
public:
    explicit img_key(const char* image_path, QWidget* parent = nullptr);

    // Replaces the image; nothing happens when the path is the one shown.
    void set_image(const char* image_path);
    const QString& image_path() const { return path_; }
    void set_caption(const QString& text);
    void set_angle(int tenths);
    int angle() const { return angle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString path_;
    QImage image_;
    int angle_ = 0;
};
