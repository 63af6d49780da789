// The routing panel of a strip: which channels a DCA holds or which aux
// outputs follow the main volume. Three rows, "IN", "OUT" and "EFX", each
// its title followed by one small label per channel, wrapping; only the
// entries of set slots are shown, and a row without entries is hidden.
#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "app/util/color565.h"
#include "app/curves/routing_entries.h"

class routing_panel : public QWidget {
    Q_OBJECT
public:
    explicit routing_panel(QWidget* parent = nullptr);

    // Shows the entries of the set slots; a 1-pixel frame while any bit is set.
    void set_masks(uint32_t mask_lo, uint32_t mask_hi);
    const routing_view& view() const { return shown; }
    int border_width() const { return border_w; }
    // Entry texts by row, in channel order.
    const std::vector<QString>& entry_texts(int row) const { return rows[static_cast<size_t>(row)].texts; }

    QSize sizeHint() const override { return {128, 200}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct row {
        QString title;
        std::vector<QString> texts;
        color565 entry_bg;
    };
    bool entry_shown(int row, size_t i) const;

    std::array<row, ROUTING_ROWS> rows;
    routing_view shown;
    int pad = 2;
    int gap = 2;
    int entry_pad = 2;
    int radius = 4;
    int border_w = 0;
    color565 border_color = 0x630C;
    color565 title_color = 0xC618;
    color565 text_color = 0xFFFF;
};
