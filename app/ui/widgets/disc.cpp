/*
 * Animates the player's record: the record image rotated by disc_angle_, a mask over it, and the
 * tone arm rotated about its pivot, all angles in tenths of a degree. play and stop set the state
 * and call swing, which starts a timed arm movement. advance does all the motion: it is called by
 * both timers and by showEvent, reads the interface clock, moves the arm along a straight line in
 * time, and, once the arm lands while playing, turns the record in whole steps. run_timers keeps
 * each timer running only while its motion is pending and the widget is visible.
 */
#include "app/ui/widgets/disc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <utility>

#include "app/ui/res_image.h"
#include "app/ui/ui_context.h"
#include "app/util/clock.h"

namespace {

constexpr int ARM_FRAME_MS = 20;

struct disc_images {
    QImage body, mask, arm;
};

// Loaded once, for every disc of the run.
const disc_images& images()
{
    static const disc_images imgs{res_load_decoded("res/media/img_disc_body.png"),
                                  res_load_decoded("res/media/img_disc_mask.png"),
                                  res_load_decoded("res/media/img_disc_tonearm.png")};
    return imgs;
}

}  // namespace

media_disc::media_disc(QWidget* parent) : QWidget(parent)
{
    // Calls images() so the shared images are loaded by the first disc's constructor.
    images();
    spin_timer.setInterval(DISC_SPIN_MS);
    arm_timer.setInterval(ARM_FRAME_MS);
    // Both timers call the same advance, which updates the arm and the record in one pass, so
    // either tick serves both motions.
    connect(&spin_timer, &QTimer::timeout, this, &media_disc::advance);
    connect(&arm_timer, &QTimer::timeout, this, &media_disc::advance);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void media_disc::mousePressEvent(QMouseEvent* e)
{
    // Only a left press is taken; any other button is ignored so the event goes on to the parent.
    pressed_ = e->button() == Qt::LeftButton;
    e->setAccepted(pressed_);
}

void media_disc::mouseReleaseEvent(QMouseEvent* e)
{
    // The flag is cleared on every release; clicked fires only when the press began here and the
    // release lands inside the widget.
    const bool pressed = std::exchange(pressed_, false);
    if (pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

QSize media_disc::sizeHint() const
{
    // The record's square and room for the tone arm beside it.
    const QImage& arm = images().arm;
    // Width is half the record plus the arm offset plus the arm image: 48 + 42 + arm width; with
    // no arm image the widget is 90 × 96.
    return {DISC_BODY / 2 + DISC_ARM_LEFT + (arm.isNull() ? 0 : arm.width()), DISC_BODY};
}

void media_disc::swing(int32_t to)
{
    // The arm starts from the opposite rest angle, not from where it is, so a swing that is cut
    // short, or a play while already playing, restarts from the far end.
    arm_from = arm_angle_ = (to == DISC_ARM_ON ? DISC_ARM_OFF : DISC_ARM_ON);
    arm_to = to;
    arm_start_ms = ui_now_ms();
    arm_moving_ = true;
    run_timers();
    update();
}

void media_disc::play()
{
    // The record stops turning until the arm arrives; advance turns spinning back on at arrival if
    // playing_ is still set.
    spinning_ = false;
    playing_ = true;
    swing(DISC_ARM_ON);
}

void media_disc::stop()
{
    spinning_ = false;
    playing_ = false;
    swing(DISC_ARM_OFF);
}

void media_disc::advance()
{
    const uint32_t now = ui_now_ms();
    if (arm_moving_) {
        const uint32_t t = ms_since(now, arm_start_ms);
        if (t >= DISC_ARM_MS) {
            arm_angle_ = arm_to;
            arm_moving_ = false;
            if (playing_) {
                spinning_ = true;
                // The spin clock starts at the exact arrival time rather than now, so a late tick
                // still counts the steps since arrival.
                spin_last_ms = arm_start_ms + DISC_ARM_MS;
            }
        } else {
            // Straight-line movement in time; the 64-bit product avoids overflow. Example: 3400 to
            // 3600 at t = 250 ms gives 3400 + 200 × 250 / 500 = 3500.
            arm_angle_ = arm_from + static_cast<int32_t>((arm_to - arm_from) * static_cast<int64_t>(t) / DISC_ARM_MS);
        }
        update();
    }
    if (spinning_) {
        // Only whole 80 ms steps are taken. spin_last_ms moves on by steps × 80 rather than to
        // now, so the rest is kept: 250 ms gives 3 steps, 240 ms used, 10 ms carried over.
        const uint32_t steps = ms_since(now, spin_last_ms) / DISC_SPIN_MS;
        for (uint32_t i = 0; i < steps; ++i) {
            // The angle wraps at 3600 (360 degrees); a wrap that lands exactly on 0 is stored as
            // 1.
            disc_angle_ = static_cast<int16_t>((disc_angle_ + DISC_SPIN_STEP) % 3600);
            if (disc_angle_ == 0)
                disc_angle_ = 1;
        }
        if (steps) {
            spin_last_ms += steps * DISC_SPIN_MS;
            update();
        }
    }
    // Checked after every step so the arm timer stops once the arm lands, and the spin timer
    // starts if playback follows.
    run_timers();
}

// Timers run only while there is something to move on screen.
void media_disc::run_timers()
{
    // A hidden disc keeps no timer running; the advance in showEvent brings it up to date when it
    // is shown again.
    const bool shown = isVisible();
    if (arm_moving_ && shown) {
        if (!arm_timer.isActive())
            arm_timer.start();
    } else {
        arm_timer.stop();
    }
    if (spinning_ && shown) {
        if (!spin_timer.isActive())
            spin_timer.start();
    } else {
        spin_timer.stop();
    }
}

void media_disc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Catch up with the time spent hidden.
    advance();
}

void media_disc::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    run_timers();
}

void media_disc::paintEvent(QPaintEvent*)
{
    const disc_images& img = images();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The record is centred within the 96-pixel square at the left, and vertically in the widget.
    const QPointF centre(DISC_BODY / 2.0, height() / 2.0);
    if (!img.body.isNull()) {
        p.save();
        p.translate(centre);
        p.rotate(disc_angle_ / 10.0);
        p.drawImage(QPointF(-img.body.width() / 2.0, -img.body.height() / 2.0), img.body);
        p.restore();
    }
    if (!img.mask.isNull())
        p.drawImage(QPointF(centre.x() - img.mask.width() / 2.0, centre.y() - img.mask.height() / 2.0), img.mask);
    if (!img.arm.isNull()) {
        // The arm is placed from the record image's top edge; with no record image, DISC_BODY
        // stands in for its height.
        const int body_top = static_cast<int>(centre.y()) - (img.body.isNull() ? DISC_BODY : img.body.height()) / 2;
        // The pivot in widget coordinates: x = 48 + 42 + 89 = 179. After translating there, the
        // image is drawn offset by its own pivot, so the rotation turns about that point.
        const QPointF pivot(DISC_BODY / 2 + DISC_ARM_LEFT + DISC_ARM_PIVOT_X, body_top + DISC_ARM_TOP + DISC_ARM_PIVOT_Y);
        p.save();
        p.translate(pivot);
        // 3600 becomes 0 degrees (the on position), and 3400 becomes 340 degrees, 20 degrees back.
        p.rotate((arm_angle_ % 3600) / 10.0);
        p.drawImage(QPointF(-DISC_ARM_PIVOT_X, -DISC_ARM_PIVOT_Y), img.arm);
        p.restore();
    }
}

media_disc* disc_create(QWidget* parent) { return new media_disc(parent); }
void disc_play(media_disc* d) { d->play(); }
void disc_stop(media_disc* d) { d->stop(); }
