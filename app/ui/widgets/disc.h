// The spinning disc of the player: a record that turns while the mixer
// plays, with a tone arm that swings onto it when playback starts and off
// when it stops. Its images come from the resource volume, loaded on the
// first creation and shared by every disc. Timing reads the interface clock
// (ui_now_ms); the Qt timers only ask for the next step.
#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>

constexpr int16_t DISC_ARM_OFF = 3400;         // tenths of a degree
constexpr int16_t DISC_ARM_ON = 3600;
constexpr uint32_t DISC_ARM_MS = 500;
constexpr uint32_t DISC_SPIN_MS = 80;
constexpr int16_t DISC_SPIN_STEP = 20;         // 2 degrees a step: one turn in 14.4 s
constexpr int DISC_BODY = 96;                  // the record's square
constexpr int DISC_ARM_LEFT = 42;              // arm image's left edge from the record's centre
constexpr int DISC_ARM_TOP = 2;
constexpr int DISC_ARM_PIVOT_X = 89;           // in the arm image
constexpr int DISC_ARM_PIVOT_Y = 12;

class media_disc : public QWidget {
    Q_OBJECT
public:
    explicit media_disc(QWidget* parent = nullptr);

    // Swings the arm on from 340 degrees (also when already playing); the
    // record turns once the arm has arrived.
    void play();
    // Stops the turning and swings the arm back off.
    void stop();
    // Brings the arm and the record up to the interface clock's time.
    void advance();

    int16_t disc_angle() const { return disc_angle_; }
    int32_t arm_angle() const { return arm_angle_; }
    bool playing() const { return playing_; }
    bool spinning() const { return spinning_; }
    bool arm_moving() const { return arm_moving_; }

    QSize sizeHint() const override;

signals:
    // A tap on the record (the player shows the playing file with it).
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void swing(int32_t to);
    void run_timers();

    int16_t disc_angle_ = 0;
    int32_t arm_angle_ = DISC_ARM_OFF;
    int32_t arm_from = DISC_ARM_OFF;
    int32_t arm_to = DISC_ARM_OFF;
    uint32_t arm_start_ms = 0;
    bool arm_moving_ = false;
    bool spinning_ = false;
    uint32_t spin_last_ms = 0;
    bool playing_ = false;
    bool pressed_ = false;
    QTimer spin_timer;
    QTimer arm_timer;
};

media_disc* disc_create(QWidget* parent);
void disc_play(media_disc* d);
void disc_stop(media_disc* d);
