// An on/off switch: a rounded track with a round knob, to the right and in
// the track colour when on. Checkable; clicked() is the user signal and
// setChecked never emits it.
#pragma once
#include <QAbstractButton>

#include "app/util/color565.h"

class toggle_switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit toggle_switch(QWidget* parent = nullptr);

    color565 on_colour = PALETTE_LIGHT_BLUE;
    QSize sizeHint() const override { return {56, 30}; }

protected:
    void paintEvent(QPaintEvent* e) override;
};
