/*
 * Builds the channel copy page: an input section and an output section, each with a source list,
 * checkable target keys, a copy key and a status line. Copy hands the checked targets to chan_copy
 * and starts a repeating one-second check. Once copy_page_writes_drained clears the shared busy
 * flag, the check shows completion, and a one-shot timer later empties every status line. Timer
 * callbacks reach the page only through g_copy, and the record's destructor stops every timer.
 */
#include "app/ui/pages/copy_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/app_core.h"
#include "app/catalogue/chan_copy.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/setting_look.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"

namespace {

constexpr int TARGET_W = 86;
constexpr int TARGET_H = 44;

// Turns null when the page object is deleted, and copy_page_record turns null with it.
QPointer<page_object> g_copy;
// Shared by both sections: while one copy is pending, neither section can start another.
bool g_copy_busy = false;

void set_text(QLabel* l, const char* source) { l->setText(QString::fromUtf8(lang_lookup(source))); }

void clear_status()
{
    copy_record* r = copy_page_record();
    if (!r)
        return;
    r->clear_timer = TIMER_NONE;
    for (copy_section& s : r->sections)
        s.status->clear();
}

// Once a second while the section's copy is under way.
void check_done(copy_section& s)
{
    app_core* core = ui_core();
    copy_record* r = copy_page_record();
    // The first tick after the busy flag clears stops this repeating timer and reports completion.
    if (!core || !r || g_copy_busy)
        return;
    timer_stop(core->timers, s.check_timer);
    s.check_timer = TIMER_NONE;
    set_text(s.status, "复制完成！");
    // A clear still pending is stopped first, so the status lines empty one second after the
    // latest completion.
    timer_stop(core->timers, r->clear_timer);
    r->clear_timer = timer_start(core->timers, COPY_CHECK_MS, clear_status);
}

void start_copy(copy_section& s)
{
    app_core* core = ui_core();
    if (!core || g_copy_busy)
        return;
    const int source = s.source->currentIndex();
    std::vector<int> targets;
    for (int t = 0; t < s.channels; ++t)
        if (s.targets[static_cast<size_t>(t)]->isChecked())
            targets.push_back(t);
    // With source 3, checking only key 3 returns here; checking keys 3 and 5 sends both indices to
    // chan_copy.
    if (targets.empty() || (targets.size() == 1 && targets[0] == source))
        return;
    // When chan_copy reports no writes the flag stays clear, so the first check a second later
    // already shows completion.
    if (chan_copy(core->store, s.chan_type, source, targets) > 0)
        g_copy_busy = true;
    set_text(s.status, "正在复制...");
    // A second click reuses the running check. Its lambda holds a reference into the record, which
    // is why the record's destructor stops this timer.
    if (!timer_running(core->timers, s.check_timer))
        s.check_timer = timer_start_repeating(core->timers, COPY_CHECK_MS, [&s] { check_done(s); });
}

QWidget* build_section(copy_section& s, int chan_type, int channels, QWidget* parent)
{
    s.chan_type = chan_type;
    s.channels = channels;
    auto* frame = new QWidget(parent);
    setting_fill(frame, SETTING_PANEL);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(24, 12, 24, 16);
    col->setSpacing(10);
    s.title = setting_label(frame, 22);
    col->addWidget(s.title);

    auto* source_row = new QHBoxLayout;
    source_row->setSpacing(16);
    s.source_caption = setting_label(frame, 18, SETTING_CAPTION);
    s.source_caption->setFixedWidth(120);
    source_row->addWidget(s.source_caption);
    s.source = new QComboBox(frame);
    s.source->setFont(*font_get(18));
    s.source->setFixedSize(200, 40);
    for (int c = 0; c < channels; ++c)
        s.source->addItem(QString());
    source_row->addWidget(s.source);
    source_row->addStretch(1);
    col->addLayout(source_row);

    auto* target_row = new QHBoxLayout;
    target_row->setSpacing(16);
    s.target_caption = setting_label(frame, 18, SETTING_CAPTION);
    s.target_caption->setFixedWidth(120);
    s.target_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    target_row->addWidget(s.target_caption);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    // Inputs always get the full 24-key grid, with only the first 12 visible. Keys fill row by
    // row, so key 11 sits at row 1, column 3.
    const int keys = chan_type == CHAN_INPUT ? COPY_GRID_ROWS * COPY_GRID_COLUMNS : channels;
    for (int i = 0; i < keys; ++i) {
        text_btn* b = setting_key(frame, true);
        b->setFixedSize(TARGET_W, TARGET_H);
        b->setFont(*font_get(16));
        b->setVisible(i < channels);
        grid->addWidget(b, i / COPY_GRID_COLUMNS, i % COPY_GRID_COLUMNS);
        s.targets.push_back(b);
    }
    target_row->addLayout(grid);
    target_row->addStretch(1);
    col->addLayout(target_row);

    auto* action_row = new QHBoxLayout;
    action_row->setSpacing(24);
    // The 120-pixel caption plus the 16-pixel spacing, so the copy key lines up under the source
    // list.
    action_row->addSpacing(136);
    s.copy = setting_key(frame);
    s.copy->setFixedWidth(160);
    s.copy->set_scheme(3);
    action_row->addWidget(s.copy);
    s.status = setting_label(frame, 20, COLOR_GREEN);
    action_row->addWidget(s.status, 1);
    col->addLayout(action_row);
    QObject::connect(s.copy, &QAbstractButton::clicked, frame, [&s] { start_copy(s); });
    return frame;
}

void copy_create(page_object* page, page_id)
{
    copy_record& r = page_record_attach<copy_record>(page, g_copy);

    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 8, 24, 16);
    col->setSpacing(16);
    col->addWidget(build_section(r.sections[0], CHAN_INPUT, COPY_INPUTS, page));
    col->addWidget(build_section(r.sections[1], CHAN_OUTPUT, COPY_OUTPUTS, page));
    col->addStretch(1);
}

void copy_enter(page_object* page)
{
    auto* r = page->data_as<copy_record>();
    if (!r)
        return;
    if (app_core* core = ui_core())
        param_request(core->store, ID_SCENE_CURRENT);
    // Texts are set on every entry, so a language change shows the next time the page opens.
    set_text(r->sections[0].title, "输入通道");
    set_text(r->sections[1].title, "输出通道");
    for (copy_section& s : r->sections) {
        set_text(s.source_caption, "源通道");
        set_text(s.target_caption, "目标通道");
        s.copy->set_text(lang_lookup("复制"));
        // The hidden input keys 12 to 23 are never named.
        for (int c = 0; c < s.channels; ++c) {
            const QString name = QString::fromStdString(chan_default_name(s.chan_type, c));
            s.source->setItemText(c, name);
            s.targets[static_cast<size_t>(c)]->set_text(name.toUtf8().constData());
        }
    }
}

const bool registered = page_register(copy_page_desc());

}  // namespace

copy_record::~copy_record()
{
    if (app_core* core = ui_core()) {
        for (copy_section& s : sections)
            timer_stop(core->timers, s.check_timer);
        timer_stop(core->timers, clear_timer);
    }
}

page_desc copy_page_desc()
{
    page_desc d;
    d.id = PAGE_SET_COPY;
    d.name = "set_copy";
    d.create = copy_create;
    d.enter = copy_enter;
    return d;
}

copy_record* copy_page_record() { return g_copy ? g_copy->data_as<copy_record>() : nullptr; }

bool copy_busy() { return g_copy_busy; }

// The next one-second check of each running section then reports completion.
void copy_page_writes_drained() { g_copy_busy = false; }
