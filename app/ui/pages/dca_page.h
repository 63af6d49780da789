// The DCA assignment page (page 8): the members of one DCA, chosen with a
// key for every input, output and effect return of the fader layers. A DCA
// holds channels of one type at a time: once a member is chosen, keys of
// the other types are locked until every member is removed. Opened from a
// DCA strip of the brief or layer page; back returns there.
#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <vector>

#include "app/protocol/layers.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/return_target.h"
#include "app/util/core_timers.h"

class image_btn;
class text_btn;

// A member key: the channel's name on a dark key, light blue while checked,
// dimmed while its type is locked.
class dca_key : public QAbstractButton {
    Q_OBJECT
public:
    dca_key(chan_ref chan, QWidget* parent);
    chan_ref chan;
    // Unlocked keys take clicks; locked ones are dimmed and take none.
    void set_locked(bool locked);
    bool locked() const { return !isEnabled(); }

protected:
    void paintEvent(QPaintEvent* e) override;
};

struct dca_record : page_data {
    ~dca_record() override;
    page_object* page = nullptr;
    int dca = 0;
    image_btn* back = nullptr;
    QLabel* title = nullptr;
    std::vector<dca_key*> keys;
    text_btn* clear = nullptr;
    bool refresh_queued = false;
    timer_id refresh_timer = TIMER_NONE;
    int refreshes = 0;     // how often the queued refresh ran
    return_target ret;

    dca_key* key_of(int chan_type, int channel) const;
};

page_desc dca_page_desc();
dca_record* dca_page_record();
