// A layer over its whole parent that takes every pointer event reaching it,
// optionally dims what lies beneath, and keeps its child boxes centred.
#pragma once
#include <QWidget>

class dim_layer : public QWidget {
    Q_OBJECT
public:
    // alpha: 0 (transparent) .. 255 (opaque black). Fills its parent.
    dim_layer(QWidget* parent, int alpha);
    // Sizes every direct child to its content and centres it.
    void centre_children();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int alpha_;
};

// Dimming of the helpers' layers: 40 % and 80 % black.
constexpr int DIM_40 = 102;
constexpr int DIM_80 = 204;
