/*
 * Caches one QFont per pixel size, built from a font file on the resource volume that is
 * registered with QFontDatabase the first time a font is needed. All state sits in one
 * function-local font_state. font_get creates sizes lazily, and font_preload fills the exported
 * font_NN pointers. When registration fails, callers receive the shared fallback font and nothing
 * is stored, so a later call retries. font_cache_reset undoes both the registration and the cache.
 */
#include "app/ui/font_cache.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/res/res_paths.h"
#include "app/res/res_volume.h"

const QFont* font_10 = nullptr;
const QFont* font_12 = nullptr;
const QFont* font_14 = nullptr;
const QFont* font_16 = nullptr;
const QFont* font_18 = nullptr;
const QFont* font_20 = nullptr;
const QFont* font_22 = nullptr;
const QFont* font_24 = nullptr;

namespace {

// Slot 0 is never reached by font_get, because sizes below 1 get the fallback, so it is free to
// hold this extra font.
constexpr int PRELOAD_EXTRA_SIZE = 30;  // kept in entry 0

struct font_state {
    // Indexed by pixel size; an empty slot means the size has not been created yet.
    std::array<std::unique_ptr<QFont>, FONT_SIZE_MAX + 1> by_size;
    // A non-empty family is the sign that registration succeeded.
    QString family;          // registered family, empty until registered
    int app_font_id = -1;
    bool failure_told = false;   // the console has been told the file is missing or unusable
    // A QPointer, so a deleted screen widget reads as null and the application font is used
    // instead.
    QPointer<QWidget> screen;
    QFont fallback;
};

font_state& state()
{
    static font_state s;
    return s;
}

// Registers the volume's font file once; false when there is none usable.
// A failure is not remembered: the next request tries again (a volume
// mounted later serves it), and only the first failure is printed.
bool font_engine_ready()
{
    font_state& s = state();
    if (!s.family.isEmpty())
        return true;
    // Records that a failure was reported and returns false, so each failure path can use it as
    // its return value.
    const auto fail = [&s](const std::string& why) {
        if (!s.failure_told)
            std::printf("font: %s\n", why.c_str());
        s.failure_told = true;
        return false;
    };
    const char* path = res_font_path();
    if (!path)
        return fail("no font file on the resource volume");
    std::vector<uint8_t> bytes;
    if (!res_read_file(path, bytes))
        return fail(std::string("cannot read ") + path);
    // Returns a negative id when Qt rejects the data.
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        // A font that registered but names no family is removed again, so a retry starts from a
        // clean registration.
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
        return fail(std::string(path) + " is not a usable font");
    }
    s.app_font_id = id;
    s.family = families.first();
    return true;
}

std::unique_ptr<QFont> create_font(int size, int style)
{
    if (!font_engine_ready())
        return nullptr;
    auto f = std::make_unique<QFont>(state().family);
    f->setPixelSize(size);
    // style flags 2 x style: bit 1 is bold
    f->setWeight((2 * style) & 2 ? QFont::Bold : QFont::Normal);
    f->setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace

void font_set_screen(QWidget* screen) { state().screen = screen; }

const QFont* font_default()
{
    font_state& s = state();
    // Refreshed on every call into one shared object, so earlier fallback pointers see the current
    // screen font.
    s.fallback = s.screen ? s.screen->font() : QApplication::font();
    return &s.fallback;
}

const QFont* font_get(int size, int style)
{
    if (size < 1 || size > FONT_SIZE_MAX)
        return font_default();
    font_state& s = state();
    // The cache is keyed by size alone, so the style of whichever request first creates a size is
    // what later requests of that size receive.
    if (!s.by_size[size]) {
        s.by_size[size] = create_font(size, style);
        if (!s.by_size[size])
            return font_default();
    }
    return s.by_size[size].get();
}

void font_preload()
{
    font_10 = font_get(10);
    font_12 = font_get(12);
    font_14 = font_get(14);
    font_16 = font_get(16);
    font_18 = font_get(18);
    font_20 = font_get(20);
    font_22 = font_get(22);
    font_24 = font_get(24);
    font_state& s = state();
    // Entry 0 is created only once; a failed registration leaves it empty.
    if (!s.by_size[0])
        s.by_size[0] = create_font(PRELOAD_EXTRA_SIZE, 0);
}

const QFont* font_cached(int index)
{
    // Index 0 is valid here and returns the 30 px entry, or null if it is not loaded.
    if (index < 0 || index > FONT_SIZE_MAX)
        return nullptr;
    return state().by_size[index].get();
}

void font_cache_reset()
{
    font_state& s = state();
    for (auto& f : s.by_size)
        f.reset();
    // Dropping the registration makes the next request read and register the file again.
    if (s.app_font_id >= 0)
        QFontDatabase::removeApplicationFont(s.app_font_id);
    s.app_font_id = -1;
    s.family.clear();
    s.failure_told = false;
    // The named pointers may point at the fonts just freed, so they are cleared as well.
    font_10 = font_12 = font_14 = font_16 = font_18 = font_20 = font_22 = font_24 = nullptr;
}
