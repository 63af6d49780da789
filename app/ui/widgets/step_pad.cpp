/*
 * Builds the stepping column. drag_handle draws its arrows and grip and turns vertical drags into
 * signed step counts through step_drag_press, step_drag_move and step_drag_release; step_pad
 * stacks "+", the handle and "-" in a vertical layout. The buttons step through press_timer short
 * clicks and repeats, the handle through on_steps, and every path ends in step, which forwards +1
 * or -1 to on_step when it is set.
 */
#include "app/ui/widgets/step_pad.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/ui/res_image.h"
#include "app/ui/press_timer.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"

namespace {

constexpr int PAD_W = 64;
constexpr int BUTTON_H = 64;
constexpr int HANDLE_GAP = 6;

// Recolours the opaque parts of src: SourceIn keeps each pixel's alpha and takes the colour from
// the fill, so the arrow keeps its shape in the new colour. The premultiplied ARGB copy gives the
// image an alpha channel to composite against; a null image is returned unchanged.
QImage tinted(const QImage& src, uint16_t colour)
{
    if (src.isNull())
        return src;
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), qcolor565(colour));
    return img;
}

}  // namespace

// up_lit_ and down_lit_ are tinted from up_ and down_, which are declared, and so built, before
// them.
drag_handle::drag_handle(QWidget* parent)
    : QWidget(parent),
      up_(res_image("res/assets/arrow/img_arrow_up.png")),
      down_(res_image("res/assets/arrow/img_arrow_down.png")),
      grip_(res_image("res/common/img_drag.png")),
      up_lit_(tinted(up_, STEP_ARROW_LIT)),
      down_lit_(tinted(down_, STEP_ARROW_LIT))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setCursor(Qt::SizeVerCursor);
}

QSize drag_handle::sizeHint() const
{
    // Height fits the three images and four gaps; images 20, 30 and 20 pixels high give 20 + 30 +
    // 20 + 24 = 94.
    return {PAD_W, up_.height() + grip_.height() + down_.height() + 4 * HANDLE_GAP};
}

void drag_handle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // While dragging, the arrows are drawn lit and fully opaque; otherwise plain at STEP_ARROW_OPA
    // / 255, about 0.3. The grip is always drawn at full opacity.
    const bool on = drag_.dragging;
    const int cx = width() / 2;
    p.setOpacity(on ? 1.0 : STEP_ARROW_OPA / 255.0);
    const QImage& up = on ? up_lit_ : up_;
    const QImage& down = on ? down_lit_ : down_;
    p.drawImage(cx - up.width() / 2, HANDLE_GAP, up);
    p.drawImage(cx - down.width() / 2, height() - HANDLE_GAP - down.height(), down);
    p.setOpacity(1.0);
    p.drawImage(cx - grip_.width() / 2, (height() - grip_.height()) / 2, grip_);
}

void drag_handle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    step_drag_press(drag_, static_cast<int>(e->position().y()));
    update();
}

void drag_handle::mouseMoveEvent(QMouseEvent* e)
{
    // Reports only non-zero detent counts; without mouse tracking Qt delivers moves only while a
    // button is held.
    const int steps = step_drag_move(drag_, static_cast<int>(e->position().y()), drag_step);
    if (steps != 0 && on_steps)
        on_steps(steps);
}

void drag_handle::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    step_drag_release(drag_);
    update();
}

// Ends the drag state without a mouse release, so the arrows go back to unlit.
void drag_handle::cancel()
{
    step_drag_release(drag_);
    update();
}

step_pad::step_pad(QWidget* parent, timer_list& timers) : QWidget(parent)
{
    setFixedWidth(PAD_W);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    plus = text_btn_create(this);
    text_btn_set_text(plus, "+");
    minus = text_btn_create(this);
    text_btn_set_text(minus, "-");
    handle = new drag_handle(this);
    for (text_btn* b : {plus, minus}) {
        b->setFixedSize(PAD_W, BUTTON_H);
        QFont f = b->font();
        f.setPixelSize(32);
        b->label()->setFont(f);
    }
    col->addWidget(plus);
    col->addWidget(handle, 1);
    col->addWidget(minus);

    // Each lambda captures its sign by value, so "+" always steps +1 and "-" always −1, for both
    // short clicks and repeats.
    for (auto [b, s] : {std::pair{plus, 1}, std::pair{minus, -1}}) {
        auto* t = new press_timer(b, timers);
        t->on_short_click = [this, s] { step(s); };
        t->on_repeat = [this, s] { step(s); };
    }
    // A move that crosses several detents at once, such as n = −3, becomes three step(−1) calls,
    // so on_step only ever sees ±1.
    handle->on_steps = [this](int n) {
        const int s = n > 0 ? 1 : -1;
        for (int i = 0; i < std::abs(n); ++i)
            step(s);
    };
}

// Nothing happens until on_step is assigned.
void step_pad::step(int s)
{
    if (on_step)
        on_step(s);
}
