// The dialogs of the system pages (password, lock, factory reset, hotspots):
// a layer over the whole active screen that takes every touch beneath it,
// with a centred panel in the settings' look. The layer stays (hidden)
// between uses, so a dialog keeps its widgets.
#pragma once
#include <QVBoxLayout>
#include <functional>

#include "app/ui/dim_layer.h"

class setting_dialog : public dim_layer {
    Q_OBJECT
public:
    // alpha: how dark the layer is (DIM_40 for a dialog, more for a cover).
    setting_dialog(QWidget* parent, int alpha);

    QWidget* box() const { return box_; }
    QVBoxLayout* column() const { return column_; }
    // A touch on the layer beside the panel; empty: the touch is swallowed.
    std::function<void()> on_outside_press;

    // Shows the layer in front of the screen's other widgets, the panel
    // sized to its content and centred.
    void open();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QWidget* box_;
    QVBoxLayout* column_;
};
