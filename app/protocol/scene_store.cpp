#include "app/protocol/scene_store.h"

#include <cstdio>
#include <cstring>

#include "app/protocol/param_store.h"
#include "app/protocol/sync_engine.h"
#include "app/util/text_util.h"
#include "app/util/translate.h"

namespace {

bool scene_valid(int n) { return n >= 1 && n <= SCENE_COUNT; }

std::string default_name(int n) { return tr_format("模式%d", n); }

void start(scene_request& r, int n)
{
    r.scene = static_cast<uint8_t>(n);
    r.tries = SCENE_TRIES;
    r.delay = 0;
}

// One send phase of a call or save. After the last try the request stays
// pending for one more delay period, so a late confirmation still counts;
// only then does the store give up. Returns true when it gave up.
bool request_phase(scene_request& r, sync_engine& e, uint8_t cmd)
{
    if (r.scene == 0)
        return false;
    if (r.delay > 0) {
        --r.delay;
        return false;
    }
    if (r.tries > 0) {
        r.delay = SCENE_RETRY_DELAY;
        --r.tries;
        link_send_frame(e, cmd, &r.scene, 1);
        return false;
    }
    r = {};
    return true;
}

// A received text ends at the frame's end or at a zero byte.
std::string_view received_text(const uint8_t* p, size_t n)
{
    const void* z = std::memchr(p, 0, n);
    if (z)
        n = static_cast<size_t>(static_cast<const uint8_t*>(z) - p);
    return {reinterpret_cast<const char*>(p), n};
}

void take_name(scene_store& st, const uint8_t* p, size_t len)
{
    if (len < 1 || !scene_valid(p[0]))
        return;
    const int n = p[0];
    st.name_read.ack(static_cast<size_t>(n - 1));
    // A rename still to be sent wins over what the mixer holds until then.
    if (st.name_write.is_pending(static_cast<size_t>(n - 1)))
        return;
    std::string name = utf8_cut(received_text(p + 1, len - 1), NAME_MAX_BYTES);
    if (name.empty())
        name = default_name(n);
    st.names[n - 1] = name;
    if (st.name_changed)
        st.name_changed(n, st.names[n - 1]);
}

}  // namespace

void scene_names_default(scene_store& st)
{
    for (int n = 1; n <= SCENE_COUNT; ++n)
        st.names[n - 1] = default_name(n);
}

void scene_call(scene_store& st, int n)
{
    if (!scene_valid(n))
        return;
    st.call_done = false;
    st.call_failed = false;
    start(st.call, n);
}

void scene_save(scene_store& st, int n)
{
    if (!scene_valid(n) || st.save.scene != 0)
        return;
    st.save_done = false;
    st.save_failed = false;
    start(st.save, n);
}

int scene_call_pending(const scene_store& st) { return st.call.scene; }
int scene_save_pending(const scene_store& st) { return st.save.scene; }

const std::string& scene_name(const scene_store& st, int n)
{
    static const std::string empty;
    return scene_valid(n) ? st.names[n - 1] : empty;
}

void scene_set_name(scene_store& st, int n, std::string_view text)
{
    if (!scene_valid(n))
        return;
    st.names[n - 1] = utf8_cut(text.substr(0, text.find('\0')), NAME_MAX_BYTES);
    st.name_write.mark(static_cast<size_t>(n - 1));
}

void scene_request_names(scene_store& st)
{
    for (int i = 0; i < SCENE_COUNT; ++i)
        st.name_read.mark_read(static_cast<size_t>(i));
}

void scene_names_resync(scene_store& st)
{
    st.name_read.clear_all();
    // A rename not sent yet is the operator's latest word: it stays pending,
    // and its slot is not read back, which would show the old name again.
    for (int i = 0; i < SCENE_COUNT; ++i)
        if (!st.name_write.is_pending(static_cast<size_t>(i)))
            st.name_read.mark(static_cast<size_t>(i));
}

void scene_call_phase(scene_store& st, sync_engine& e)
{
    if (request_phase(st.call, e, CMD_SCENE_CALL))
        st.call_failed = true;
}

void scene_save_phase(scene_store& st, sync_engine& e)
{
    if (request_phase(st.save, e, CMD_SCENE_SAVE))
        st.save_failed = true;
}

void scene_name_request_phase(scene_store& st, sync_engine& e)
{
    if (!st.name_read.pending)
        return;
    const int i = sync_next_single(st.name_read, link_retry_time(e));
    if (i < 0)
        return;
    const uint8_t n = static_cast<uint8_t>(i + 1);
    link_send_frame(e, CMD_SCENE_NAME, &n, 1);
}

void scene_name_write_phase(scene_store& st, sync_engine& e)
{
    if (!st.name_write.pending)
        return;
    const int i = sync_next_single(st.name_write, link_retry_time(e));
    if (i < 0)
        return;
    uint8_t payload[1 + NAME_MAX_BYTES];
    payload[0] = static_cast<uint8_t>(i + 1);
    const std::string& name = st.names[i];
    std::memcpy(payload + 1, name.data(), name.size());
    link_send_frame(e, CMD_SCENE_NAME_WRITE, payload, 1 + name.size());
}

bool scene_frame(scene_store& st, param_store& s, uint8_t cmd, const uint8_t* p, size_t len)
{
    switch (cmd) {
    case CMD_SCENE_CALL:
        if (len < 1 || p[0] == 0 || p[0] != st.call.scene)
            return false;
        st.call = {};
        // Pending writes are abandoned and every value is read again: the
        // mixer now holds the scene's values.
        param_read_all(s);
        st.call_done = true;
        std::printf("call scene %d success!\n", p[0]);
        return true;
    case CMD_SCENE_SAVE:
        st.save = {};
        st.save_done = true;
        std::printf("save scene success!\n");
        return false;
    case CMD_SCENE_NAME:
        take_name(st, p, len);
        return false;
    case CMD_SCENE_NAME_WRITE:
        if (len >= 1 && scene_valid(p[0]))
            st.name_write.ack(static_cast<size_t>(p[0] - 1));
        return false;
    default:
        return false;
    }
}

void scene_store_connect(scene_store& st, sync_engine& e)
{
    e.hooks.scene_call_phase = [&st, &e] { scene_call_phase(st, e); };
    e.hooks.scene_save_phase = [&st, &e] { scene_save_phase(st, e); };
    e.hooks.scene_name_request_phase = [&st, &e] { scene_name_request_phase(st, e); };
    e.hooks.scene_name_write_phase = [&st, &e] { scene_name_write_phase(st, e); };
    e.hooks.scene_frame = [&st, &e](uint8_t cmd, const uint8_t* p, size_t len) {
        return scene_frame(st, e.store, cmd, p, len);
    };
    e.hooks.scene_busy = [&st] { return st.call.scene != 0 || st.save.scene != 0; };
    e.hooks.scene_names_full_read = [&st] { scene_request_names(st); };
    e.hooks.scene_names_resync = [&st] { scene_names_resync(st); };
}
