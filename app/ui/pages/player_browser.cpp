/*
 * Runs the USB-disk player's browser on a player_record: a key bar (leave, page up and down, path,
 * found counter, refresh spinner) above two lists shown one at a time, the folders and the files
 * of the selected folder. Listed content lives in r.shown, while r.cache holds a play list read
 * from file or parked when the disk is pulled. browser_scan_or_adopt either swaps the cache in or
 * starts a scan, whose item and done events fill r.shown and save it. The keys and row taps act
 * only while player_state() has an owner. Every list touch starts a ten-second quiet period, after
 * which browser_follow brings the playing file back into view.
 */
#include "app/ui/pages/player_browser.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "app/core/app_core.h"
#include "app/ui/font_cache.h"
#include "app/ui/res_image.h"
#include "app/ui/pages/player_record.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/util/translate.h"

namespace {

constexpr int LIST_ROW_H = 40;
constexpr color565 LIST_BG = 0x18E3;
constexpr color565 LIST_BORDER = 0x4A69;
constexpr int BROWSER_KEY_H = 48;

// Null without a running core; in that case restart and spinner_start start no timer.
timer_list* timers()
{
    app_core* core = ui_core();
    return core ? &core->timers : nullptr;
}

// Stops any timer already held in id before starting the new one, so repeated calls postpone
// instead of stacking. Without a timer list id keeps its old value.
void restart(timer_id& id, uint32_t ms, std::function<void()> fn)
{
    timer_list* tl = timers();
    if (!tl)
        return;
    timer_stop(*tl, id);
    id = timer_start(*tl, ms, std::move(fn));
}

// id is cleared even when there is no timer list.
void stop(timer_id& id)
{
    if (timer_list* tl = timers())
        timer_stop(*tl, id);
    id = TIMER_NONE;
}

void set_number(QLabel* l, long n) { l->setText(QString::number(n)); }

// position counts from 1: the third file of a folder reads "3.name".
std::string file_row_text(int position, const std::string& name)
{
    return std::to_string(position) + "." + name;
}

// A folder with 12 files gets the suffix "(12)".
std::string count_suffix(size_t n) { return "(" + std::to_string(n) + ")"; }

// The folder list shows the entries of `shown`.
void refill_folders(player_record& r)
{
    // Each row's user value is its index in shown.folders; open_folder and browser_follow compare
    // the folder list's selected() with these indexes.
    r.folder_list->clear();
    for (size_t i = 0; i < r.shown.folders.size(); ++i) {
        const int row = r.folder_list->insert(-1, r.shown.folders[i].name, i);
        r.folder_list->set_suffix(row, count_suffix(r.shown.folders[i].files.size()));
    }
}

void show_folder_view(player_record& r)
{
    // Which list is hidden marks the view: open_folder and browser_page both test
    // file_list->isHidden().
    r.file_list->hide();
    r.folder_list->show();
    r.path_label->setText("/");
}

// The file list of the folder selected in the folder list; the path label
// names that folder.
void show_file_view(player_record& r)
{
    r.folder_list->hide();
    r.file_list->show();
    const int sel = r.folder_list->selected();
    // A missing or out-of-range selection leaves the path empty.
    const bool listed = sel >= 0 && static_cast<size_t>(sel) < r.shown.folders.size();
    r.path_label->setText(listed ? QString::fromStdString(r.shown.folders[static_cast<size_t>(sel)].name)
                                 : QString());
}

// The folder whose files are on view, or -1 while the folder list is.
int open_folder(const player_record& r) { return r.file_list->isHidden() ? -1 : r.folder_list->selected(); }

// Where the playing file is listed: (folder, file), or (-1, -1).
std::pair<int, int> playing_place(const player_record& r)
{
    // Linear search in which the first match wins, so an id listed twice reports its earliest
    // place.
    for (size_t i = 0; i < r.shown.folders.size(); ++i) {
        const auto& files = r.shown.folders[i].files;
        for (size_t j = 0; j < files.size(); ++j)
            if (files[j].id == r.playing_id)
                return {static_cast<int>(i), static_cast<int>(j)};
    }
    return {-1, -1};
}

// The icon returns to angle 0 whether or not the timer was running.
void spinner_stop(player_record& r)
{
    stop(r.spinner_timer);
    r.refresh_angle = 0;
    r.refresh_key->set_angle(0);
}

void spinner_start(player_record& r)
{
    timer_list* tl = timers();
    // A start while already spinning is ignored, so only one repeating timer exists.
    if (!tl || timer_running(*tl, r.spinner_timer))
        return;
    r.spinner_timer = timer_start_repeating(*tl, BROWSER_SPIN_MS, [&r] {
        // Tenths of a degree, wrapping at 3600: 3450 + 150 gives 0.
        r.refresh_angle = (r.refresh_angle + BROWSER_SPIN_STEP) % 3600;
        r.refresh_key->set_angle(r.refresh_angle);
    });
}

img_key* browser_key(QWidget* parent, const char* image)
{
    auto* k = new img_key(image, parent);
    k->setFixedHeight(BROWSER_KEY_H);
    k->setFont(*font_get(18));
    QPalette p = k->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    k->setPalette(p);
    return k;
}

// Both lists share this look; WA_StyledBackground lets the style sheet paint the widget's
// background.
media_list* make_list(QWidget* parent)
{
    auto* l = new media_list(parent);
    l->setFont(*font_get(18));
    l->set_row_height(LIST_ROW_H);
    l->setContentsMargins(4, 4, 4, 4);
    l->setAttribute(Qt::WA_StyledBackground);
    l->setStyleSheet(QString("background: %1; border: 1px solid %2; border-radius: 4px;")
                         .arg(css565(LIST_BG), css565(LIST_BORDER)));
    return l;
}

}  // namespace

// Every connection captures the record by reference, so the record must outlive box.
QWidget* browser_create(player_record& r, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(12);
    r.leave_key = browser_key(box, "res/media/png_icon_leave_folder.png");
    r.page_up_key = browser_key(box, "res/media/png_icon_pageup.png");
    r.page_down_key = browser_key(box, "res/media/png_icon_pagedown.png");
    r.path_label = new QLabel("/", box);
    r.path_label->setFont(*font_get(18));
    r.path_label->setStyleSheet("color: white;");
    r.path_label->setMinimumWidth(120);
    r.found_row = new QWidget(box);
    auto* found = new QHBoxLayout(r.found_row);
    found->setContentsMargins(0, 0, 0, 0);
    found->setSpacing(4);
    r.found_label = new QLabel("0", r.found_row);
    r.found_total_label = new QLabel("0", r.found_row);
    auto* slash = new QLabel("/", r.found_row);
    for (QLabel* l : {r.found_label, slash, r.found_total_label}) {
        l->setFont(*font_get(18));
        l->setStyleSheet("color: white;");
        found->addWidget(l);
    }
    r.refresh_key = browser_key(box, "res/media/png_icon_refresh.png");
    bar->addWidget(r.leave_key);
    bar->addWidget(r.page_up_key);
    bar->addWidget(r.page_down_key);
    bar->addWidget(r.path_label, 1);
    bar->addWidget(r.found_row);
    bar->addWidget(r.refresh_key);
    column->addLayout(bar);

    r.folder_list = make_list(box);
    r.folder_list->set_icon(res_image("res/media/img_usb_music_small.png"));
    r.file_list = make_list(box);
    column->addWidget(r.folder_list, 1);
    column->addWidget(r.file_list, 1);
    // Starts in folder view, with the found counter hidden until a scan shows it.
    r.file_list->hide();
    r.found_row->hide();
    // Sets the key captions at once; later language changes call browser_retranslate again.
    browser_retranslate(r);

    QObject::connect(r.leave_key, &QAbstractButton::clicked, box, [&r] {
        if (player_state().owner)
            browser_leave_folder(r);
    });
    QObject::connect(r.page_up_key, &QAbstractButton::clicked, box, [&r] {
        if (player_state().owner)
            browser_page(r, -1);
    });
    QObject::connect(r.page_down_key, &QAbstractButton::clicked, box, [&r] {
        if (player_state().owner)
            browser_page(r, 1);
    });
    QObject::connect(r.refresh_key, &QAbstractButton::clicked, box, [&r] {
        if (player_state().owner)
            browser_refresh(r);
    });
    QObject::connect(r.folder_list, &media_list::row_tapped, box, [&r](int) {
        if (player_state().owner)
            browser_open_folder(r);
    });
    QObject::connect(r.file_list, &media_list::row_tapped, box, [&r](int index) {
        if (player_state().owner)
            browser_file_tapped(r, index);
    });
    // A touch on either list starts the quiet period; unlike the keys and row taps, this
    // connection does not check for an owner.
    for (media_list* l : {r.folder_list, r.file_list})
        QObject::connect(l, &media_list::touched, box, [&r] { browser_mark_touched(r); });
    return box;
}

void browser_retranslate(player_record& r)
{
    r.leave_key->set_caption(QString::fromUtf8(lang_lookup("后退")));
    r.page_up_key->set_caption(QString::fromUtf8(lang_lookup("上一页")));
    r.page_down_key->set_caption(QString::fromUtf8(lang_lookup("下一页")));
}

// Clears only shown and the lists, not the cache or cached_count, so a later adopt can still use
// them. It also zeroes the counters and the time and progress display.
void browser_reset(player_record& r)
{
    r.shown.folders.clear();
    r.folder_list->clear();
    r.file_list->clear();
    show_folder_view(r);
    set_number(r.found_label, 0);
    set_number(r.found_total_label, 0);
    set_number(r.total_label, 0);
    set_number(r.current_label, 0);
    r.elapsed_label->setText("00:00");
    r.total_time_label->setText("00:00");
    r.progress->setValue(0);
}

// Returns without acting if there is no media, no owner, the browser is blocked, no count has been
// reported (device_total 0) or a scan is running.
void browser_scan_or_adopt(player_record& r)
{
    player_module& m = player_state();
    media_ctx* media = player_media();
    if (!media || !m.owner || m.blocked)
        return;
    if (r.device_total == 0 || media_is_scanning(*media))
        return;
    // If the mixer reports 120 files but 118 are cached, the cache is dropped and a scan runs;
    // with 120 cached, the cache is adopted instead.
    if (static_cast<size_t>(r.device_total) != r.cached_count) {
        // blocked stops later progress reports from starting another scan until
        // browser_on_scan_done clears it.
        m.blocked = true;
        r.added_count = 0;
        browser_reset(r);
        r.cache.folders.clear();
        r.cached_count = 0;
        media_scan_start(*media);
        r.found_row->show();
        spinner_start(r);
        return;
    }
    // shown is emptied before the swap, so after an adopt the cache is empty and a second call
    // with equal counts stops here.
    if (r.cache.folders.empty())
        return;
    r.shown.folders.clear();
    r.file_list->clear();
    std::swap(r.shown, r.cache);
    refill_folders(r);
    show_folder_view(r);
    browser_mark_touched(r);
    // playing_id is cleared, so no file row is selected until a playing id is set again;
    // media_sync is called last.
    r.playing_id = 0;
    r.new_file = true;
    media_sync(*media);
}

// Called once for each file the scanner finds; first marks the first file of a new folder.
void browser_on_item(player_record& r, const media_node* folder, const char* name, uint32_t id, bool first)
{
    media_ctx* media = player_media();
    if (!media)
        return;
    // If more songs are counted than the mixer reported, the scan is cancelled and this item is
    // not added.
    if (r.device_total != 0 && media_song_count(*media) > r.device_total && media_is_scanning(*media)) {
        std::printf("scanning exception!\n");
        media_scan_cancel(*media);
        return;
    }
    // The very first item always opens a folder even without first, so folders.back() exists
    // below.
    const bool new_folder = first || r.shown.folders.empty();
    if (new_folder)
        r.folder_files = 0;
    playlist_add_item(r.shown, folder ? folder->name() : "", id, name, new_folder);
    // last indexes the folder being filled. Its suffix counts folder_files, so after the fifth
    // file it reads "(5)".
    const int last = static_cast<int>(r.shown.folders.size()) - 1;
    if (new_folder)
        r.folder_list->insert(-1, r.shown.folders.back().name, static_cast<uintptr_t>(last));
    ++r.folder_files;
    r.folder_list->set_suffix(last, count_suffix(static_cast<size_t>(r.folder_files)));

    // A file row is added at once only while the growing folder is the selected one; otherwise
    // browser_open_folder lists the file later from shown.
    if (r.folder_list->selected() == last) {
        const int row = r.file_list->insert(-1, file_row_text(r.folder_files, r.shown.folders.back().files.back().name), id);
        // Shown while its folder is open; the folder list never leaves by itself.
        if (id == r.playing_id && open_folder(r) == last) {
            r.file_list->select(row);
            if (!r.touched)
                r.file_list->scroll_to(row);
        }
    }
    // found_label shows the scanner's own song count, not added_count.
    set_number(r.found_label, media_song_count(*media));
    ++r.added_count;
}

// song_count and end_code are only printed. cached_count takes the number of items this scan
// added, which browser_scan_or_adopt later compares with device_total, and shown is saved as the
// play list. blocked is cleared only while m.udisk is set.
void browser_on_scan_done(player_record& r, int song_count, int end_code)
{
    player_module& m = player_state();
    std::printf("scan finished! count: %d    err: %d\n", song_count, end_code);
    r.cached_count = r.added_count;
    std::printf("cache count: %zu\n", r.cached_count);
    playlist_save(m.playlist_path, r.shown);
    r.found_row->hide();
    spinner_stop(r);
    if (m.udisk)
        m.blocked = false;
}

// Swaps shown into the cache only when something was cached and something is listed, otherwise the
// old cache stays. browser_reset then clears shown either way, dropping the old cache after a
// swap.
void browser_park(player_record& r)
{
    if (r.cached_count > 0 && !r.shown.folders.empty())
        std::swap(r.shown, r.cache);
    browser_reset(r);
}

// cached_count becomes playlist_load's result; without a core nothing is read and both stay
// unchanged.
void browser_load_cache(player_record& r)
{
    app_core* core = ui_core();
    if (!core)
        return;
    r.cached_count = playlist_load(player_state().playlist_path, core->clock, r.cache);
}

// Rebuilds the file list from shown each time, numbering files from 1 and selecting the playing
// file's row if it is listed.
void browser_open_folder(player_record& r)
{
    r.file_list->clear();
    const int sel = r.folder_list->selected();
    const playlist_folder* f = sel >= 0 && static_cast<size_t>(sel) < r.shown.folders.size()
                                   ? &r.shown.folders[static_cast<size_t>(sel)]
                                   : nullptr;
    if (f) {
        for (size_t j = 0; j < f->files.size(); ++j) {
            const int row = r.file_list->insert(-1, file_row_text(static_cast<int>(j) + 1, f->files[j].name),
                                                f->files[j].id);
            if (f->files[j].id == r.playing_id)
                r.file_list->select(row);
        }
    }
    show_file_view(r);
    // The list gets its height once it is shown: scroll only then.
    if (r.file_list->selected() >= 0)
        r.file_list->scroll_to(r.file_list->selected());
}

// browser_follow_move picks the step from the playing folder, the open folder, the touched flag
// and asked. none changes nothing, and mark selects without scrolling. open first switches to the
// playing folder's files, and both open and show then select and scroll.
void browser_follow(player_record& r, bool asked)
{
    const auto [folder, file] = playing_place(r);
    switch (browser_follow_move(folder, open_folder(r), r.touched, asked)) {
    case browser_move::none:
        return;
    case browser_move::open:
        r.folder_list->select(folder);
        browser_open_folder(r);
        break;
    case browser_move::mark:
        r.file_list->select(file);
        return;
    case browser_move::show:
        break;
    }
    r.file_list->select(file);
    r.file_list->scroll_to(file);
}

// Going back to the folders scrolls to the folder last selected and counts as a touch.
void browser_leave_folder(player_record& r)
{
    show_folder_view(r);
    if (r.folder_list->selected() >= 0)
        r.folder_list->scroll_to(r.folder_list->selected());
    browser_mark_touched(r);
}

void browser_page(player_record& r, int direction)
{
    // Pages whichever list is visible, and counts as a touch.
    media_list* l = r.file_list->isHidden() ? r.folder_list : r.file_list;
    if (direction < 0)
        l->page_up();
    else
        l->page_down();
    browser_mark_touched(r);
}

// Ignored while a scan runs. Clearing cached_count makes the next browser_scan_or_adopt find a
// mismatch and scan again, as long as the mixer reported a non-zero count.
void browser_refresh(player_record& r)
{
    media_ctx* media = player_media();
    if (media && media_is_scanning(*media))
        return;
    browser_reset(r);
    r.cache.folders.clear();
    r.cached_count = 0;
}

// Playback starts BROWSER_PLAY_DELAY_MS after the last tap. A second tap within that time replaces
// pending_id and restarts the timer, so only the final choice plays.
void browser_file_tapped(player_record& r, int index)
{
    const media_row* row = r.file_list->get(index);
    if (!row)
        return;
    // The row's user value is the file id given when the row was inserted.
    r.pending_id = static_cast<uint32_t>(row->user);
    restart(r.pending_timer, BROWSER_PLAY_DELAY_MS, [&r] {
        r.pending_timer = TIMER_NONE;
        if (media_ctx* media = player_media())
            media_play_id(*media, r.pending_id);
    });
}

// Each touch restarts the ten-second timer. When it finally fires, touched clears and the view
// follows the playing file without asked.
void browser_mark_touched(player_record& r)
{
    r.touched = true;
    restart(r.touched_timer, BROWSER_TOUCH_MS, [&r] {
        r.touched_timer = TIMER_NONE;
        r.touched = false;
        browser_follow(r);
    });
}
