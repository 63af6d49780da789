/*
 * Builds the device list dialog on a dim layer: the mixers a search found, a field for a typed
 * address, and keys to connect or to carry on without a mixer. Searching and connecting go through
 * device_list_hooks, whose functions may be empty. A search runs on a worker thread that posts its
 * results back to the box as a queued call. show_result and the destructor both join that thread;
 * the destructor sets cancel_ first. A tapped entry and a typed address exclude each other, and
 * connect takes whichever one is present.
 */
#include "app/ui/pages/device_list.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/desktop_keys.h"
#include "app/ui/dim_layer.h"
#include "app/ui/message_box.h"   // helper_button
#include "app/ui/status_overlay.h"
#include "app/ui/step_target.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "app/ui/widgets/buttons.h"
#include "app/util/translate.h"

namespace {

constexpr int BOX_W = 640;
constexpr int BOX_H = 620;
constexpr int BOX_PAD = 20;
constexpr int BOX_GAP = 14;
constexpr int TITLE_PX = 24;
constexpr int NAME_PX = 20;
constexpr int SMALL_PX = 14;
constexpr int KEY_PX = 20;
constexpr int KEY_W = 140;
constexpr int KEY_H = 44;
constexpr int ENTRY_H = 52;
constexpr int ENTRY_PAD = 14;
constexpr int SPIN_PX = 28;
// Fifteen characters fit the longest dotted IPv4 address.
constexpr int ADDRESS_CHARS = 15;
constexpr uint32_t INVALID_ADDRESS_MS = 2000;
constexpr uint16_t BOX_BG = 0x2104;
constexpr uint16_t BOX_BORDER = 0x630C;
constexpr uint16_t LIST_BG = 0x0841;
constexpr uint16_t ENTRY_LINE = 0x31A6;
// The chosen entry: a dark blue the grey address stays readable on, marked
// at its left edge in the blue of a checked key.
constexpr uint16_t ENTRY_CHECKED = 0x1A4F;
constexpr uint16_t ENTRY_MARK = 0x34DF;
constexpr int ENTRY_MARK_W = 4;
constexpr uint16_t ENTRY_PRESSED = 0x4208;

// Both are reset when the dialog closes, before deletion, so the next open builds a fresh dialog.
QPointer<dim_layer> g_layer;
QPointer<device_list_box> g_box;

QString tr_text(const char* text) { return QString::fromUtf8(lang_lookup(text)); }

// Names come from the network: never read as rich text.
QLabel* plain_label(const QString& text, int px, uint16_t colour, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(ui_font(px));
    label_set_color(l, colour);
    return l;
}

QPushButton* key(const char* text, QWidget* parent)
{
    QPushButton* b = helper_button(lang_lookup(text), parent);
    // White text, grey while disabled, which the refresh key is during a search.
    b->setStyleSheet(b->styleSheet() + "QPushButton { color: white; }"
                                       "QPushButton:disabled { color: grey; }");
    b->setFont(ui_font(KEY_PX));
    b->setFixedSize(KEY_W, KEY_H);
    return b;
}

}  // namespace

device_hooks& device_list_hooks()
{
    // Created on first use and kept for the life of the program; its functions are empty until
    // set.
    static device_hooks hooks;
    return hooks;
}

// ---- entry ----

device_entry::device_entry(const discovery_entry& mixer, QWidget* parent)
    : QAbstractButton(parent), address_(mixer.address)
{
    setCheckable(true);
    setFixedHeight(ENTRY_H);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ENTRY_PAD, 0, ENTRY_PAD, 0);
    row->setSpacing(10);
    const QString dotted = QString::fromStdString(ipv4_text(mixer.address));
    // With no name, the dotted address serves as the name and addr_ is never set.
    if (mixer.name.empty()) {
        name_ = plain_label(dotted, NAME_PX, COLOR_WHITE, this);
    } else {
        name_ = plain_label(QString::fromUtf8(mixer.name.data(), static_cast<int>(mixer.name.size())),
                            NAME_PX, COLOR_WHITE, this);
        addr_ = plain_label(QString::fromStdString(tr_format("(%s)", ipv4_text(mixer.address).c_str())),
                            SMALL_PX, DEVICE_ADDRESS_GREY, this);
    }
    row->addWidget(name_);
    if (addr_)
        row->addWidget(addr_, 0, Qt::AlignVCenter);
    row->addStretch();
    for (QLabel* l : {name_, addr_})
        if (l)
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void device_entry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Checked takes precedence over pressed. The one-pixel line at the bottom is drawn in every
    // state and separates the rows.
    if (isChecked()) {
        p.fillRect(rect(), qcolor565(ENTRY_CHECKED));
        p.fillRect(0, 0, ENTRY_MARK_W, height(), qcolor565(ENTRY_MARK));
    } else if (isDown()) {
        p.fillRect(rect(), qcolor565(ENTRY_PRESSED));
    }
    p.fillRect(0, height() - 1, width(), 1, qcolor565(ENTRY_LINE));
}

// ---- box ----

device_list_box::device_list_box(QWidget* parent) : QWidget(parent)
{
    // The object name scopes the stylesheet to this box, and WA_StyledBackground makes a plain
    // QWidget paint it.
    setObjectName("devicelist");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString("#devicelist { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(css565(BOX_BG), css565(BOX_BORDER)));
    setFixedSize(BOX_W, BOX_H);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(BOX_PAD, BOX_PAD, BOX_PAD, BOX_PAD);
    rows->setSpacing(BOX_GAP);

    auto* head = new QHBoxLayout;
    head->addWidget(plain_label(tr_text("DEVICE LIST:"), TITLE_PX, COLOR_WHITE, this));
    head->addStretch();
    refresh_ = key("REFRESH", this);
    head->addWidget(refresh_);
    rows->addLayout(head);

    // The list, with the search's spinner and its line of text over it.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QString("QScrollArea, #devicerows { background: %1; }").arg(css565(LIST_BG)));
    // Made without a parent; setWidget hands it to the scroll area.
    list_ = new QWidget;
    list_->setObjectName("devicerows");
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch stays last, which keeps entries at the top; show_result inserts entries before
    // it.
    rows_->addStretch();
    scroll->setWidget(list_);
    step_target_native(scroll);
    rows->addWidget(scroll, 1);

    auto* status_row = new QHBoxLayout;
    spin_ = new spinner(this);
    spin_->setFixedSize(SPIN_PX, SPIN_PX);
    spin_->hide();
    status_ = plain_label({}, NAME_PX, DEVICE_ADDRESS_GREY, this);
    status_row->addWidget(spin_);
    status_row->addWidget(status_, 1);
    rows->addLayout(status_row);

    auto* manual = new QHBoxLayout;
    manual->addWidget(plain_label(tr_text("ADDRESS:"), NAME_PX, COLOR_WHITE, this));
    address_ = new QLineEdit(this);
    address_->setFont(ui_font(NAME_PX));
    address_->setMaxLength(ADDRESS_CHARS);
    address_->setPlaceholderText("192.168.1.20");
    address_->setFixedHeight(KEY_H);
    address_->setStyleSheet("QLineEdit { background: white; color: black; border: 1px solid grey;"
                            " border-radius: 4px; padding: 0 8px; }");
    manual->addWidget(address_, 1);
    rows->addLayout(manual);

    auto* keys = new QHBoxLayout;
    keys->addStretch();
    connect_ = key("CONNECT", this);
    demo_ = key("DEMO", this);
    keys->addWidget(connect_);
    keys->addSpacing(40);
    keys->addWidget(demo_);
    keys->addStretch();
    rows->addLayout(keys);

    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // An entry tapped is the only one chosen; typing an address chooses none.
    connect(group_, &QButtonGroup::buttonClicked, this, [this] { address_->clear(); });
    connect(address_, &QLineEdit::textEdited, this, [this] { uncheck_all(); });
    connect(address_, &QLineEdit::returnPressed, this, [this] { connect_clicked(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { start_search(); });
    connect(connect_, &QPushButton::clicked, this, [this] { connect_clicked(); });
    connect(demo_, &QPushButton::clicked, this, [] { device_list_close(); });
}

device_list_box::~device_list_box()
{
    // Cancels first so the search can return early, then waits for it. Any queued call the worker
    // posted targets this box and is dropped with it.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void device_list_box::start_search()
{
    // One search at a time: a second refresh or a repeated open returns here.
    if (searching())
        return;
    // Deleting an entry also removes it from the button group.
    for (device_entry* e : entries_)
        delete e;
    entries_.clear();
    refresh_->setEnabled(false);
    spin_->show();
    status_->setText(tr_text("SEARCHING..."));
    cancel_ = false;
    // The hook is copied, so changing it later does not affect this run; with no hook the result
    // is an empty list.
    auto search = device_list_hooks().search;
    worker_ = std::thread([this, search] {
        std::vector<discovery_entry> found;
        if (search)
            found = search(cancel_);
        // The box joins this thread before it goes, so it is still there.
        QMetaObject::invokeMethod(this, [this, found = std::move(found)]() mutable {
            show_result(std::move(found));
        }, Qt::QueuedConnection);
    });
}

void device_list_box::show_result(std::vector<discovery_entry> found)
{
    // Runs on the GUI thread after the worker has posted, so the join only waits for the worker to
    // finish returning.
    if (worker_.joinable())
        worker_.join();
    ++searches_done_;
    spin_->hide();
    refresh_->setEnabled(true);
    // An empty result shows the no-device text; otherwise the status line is emptied.
    status_->setText(found.empty() ? tr_text("NO DEVICE FOUND") : QString());
    for (const discovery_entry& m : found) {
        auto* e = new device_entry(m, list_);
        rows_->insertWidget(rows_->count() - 1, e);   // before the stretch: in the order found
        group_->addButton(e);
        entries_.push_back(e);
    }
}

device_entry* device_list_box::checked_entry() const
{
    return qobject_cast<device_entry*>(group_->checkedButton());
}

void device_list_box::uncheck_all()
{
    if (!group_->checkedButton())
        return;
    // An exclusive group will not let its checked button be unchecked, so exclusivity is dropped
    // for this one change.
    group_->setExclusive(false);
    group_->checkedButton()->setChecked(false);
    group_->setExclusive(true);
}

void device_list_box::connect_clicked()
{
    uint32_t address = 0;
    // A checked entry takes precedence over the field, and an empty field does nothing.
    if (device_entry* e = checked_entry()) {
        address = e->address();
    } else {
        const std::string typed = address_->text().trimmed().toStdString();
        if (typed.empty())
            return;
        if (!discovery_parse_address(typed, address)) {
            // An address that does not parse only shows a two-second warning; the box stays open
            // for another try.
            toast(lang_lookup("Invalid address"), COLOR_RED, INVALID_ADDRESS_MS);
            return;
        }
    }
    // The connect hook is skipped when empty, but the box closes either way.
    if (device_list_hooks().connect)
        device_list_hooks().connect(address);
    device_list_close();
}

// ---- the list ----

void device_list_open()
{
    // The release hook runs on every open, before the box is created or raised.
    if (device_list_hooks().release)
        device_list_hooks().release();
    if (!g_box) {
        g_layer = new dim_layer(ui_screen(), DIM_80);
        g_box = new device_list_box(g_layer);
        // As "DEMO": closed, the surface works on without a mixer.
        escape_action_set(g_layer, device_list_close);
        g_layer->centre_children();
        g_layer->show();
    }
    ui_raise(g_layer);
    QPointer<device_list_box> box = g_box;
    // The delayed start holds a guarded pointer, so closing within the delay cancels it. Opening
    // again while a search runs starts nothing more.
    QTimer::singleShot(DEVICE_LIST_SEARCH_DELAY_MS, box, [box] {
        if (box)
            box->start_search();
    });
}

bool device_list_is_open() { return !g_box.isNull(); }

device_list_box* device_list_box_get() { return g_box.data(); }

void device_list_close()
{
    if (!g_layer)
        return;
    // Hidden now, deleted once the click that closed it has been handled.
    g_layer->hide();
    g_layer->deleteLater();
    // Cleared at once, so device_list_is_open turns false now and the next open builds a new
    // dialog. The box's destructor, reached through deleteLater, joins the worker.
    g_layer = nullptr;
    g_box = nullptr;
}
