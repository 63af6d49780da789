// The round close button of the dynamics panels: 48 × 48, a 2-pixel border,
// a light grey cross, red while pressed.
#pragma once
#include <QAbstractButton>

class close_btn : public QAbstractButton {
    Q_OBJECT
public:
    explicit close_btn(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* e) override;
};
