// The folder scanner: a depth-first walk of the mixer's USB disk, one item
// per request. A folder's items come in the mixer's order; files are
// reported as they come, sub-folders are collected as nodes and walked one
// after another once the folder's listing ends. A node is freed as soon as
// the walk leaves it, so the tree holds only the current path and the
// siblings still to visit.
#include "app/media/media_scanner.h"

#include <cstdlib>
#include <cstring>

#include "app/media/media_link.h"

namespace {

constexpr const char* ROOT_NAME = "ROOT";

media_node* node_new(media_ctx& m, media_node* parent, uint32_t id, uint16_t index, const char* name)
{
    const size_t len = std::strlen(name);
    const size_t size = sizeof(media_node) + len + 1;
    void* block = m.node_alloc ? m.node_alloc(size) : std::malloc(size);
    if (!block)
        return nullptr;
    ++m.live_blocks;
    auto* n = static_cast<media_node*>(block);
    *n = media_node{parent, nullptr, nullptr, id, index};
    std::memcpy(n + 1, name, len + 1);
    return n;
}

void node_free(media_ctx& m, media_node* n)
{
    --m.live_blocks;
    std::free(n);
}

// Frees the root and every node below it, without recursion: a hostile
// disk may nest folders deeper than the stack.
void tree_free(media_ctx& m, media_node* root)
{
    media_node* n = root;
    while (n) {
        if (n->child) {
            media_node* c = n->child;
            n->child = nullptr;   // when the walk climbs back, n is a leaf
            n = c;
            continue;
        }
        const bool is_root = n == root;
        media_node* next = is_root ? nullptr : n->next;
        media_node* up = is_root ? nullptr : n->parent;
        node_free(m, n);
        n = next ? next : up;
    }
}

void enter_folder(media_ctx& m, media_node* n)
{
    media_log(m, MEDIA_LOG_INFO, "[INFO] enter folder: %s\n", n->name());
    m.last_child = nullptr;
    media_scan_send_folder(m, n->id);
}

void query_next(media_ctx& m, uint16_t index)
{
    m.scan_state = MEDIA_SCAN_WAIT_ITEM;
    media_log(m, MEDIA_LOG_INFO, "[INFO] query item: %d\n", index);
    media_scan_send_item(m, index);
}

// Leaves the current folder: on to its next sibling, or up until a level
// has one; leaving the root ends the walk.
void leave_folder(media_ctx& m)
{
    media_node* n = m.current;
    for (;;) {
        if (n->next) {
            media_node* s = n->next;
            media_log(m, MEDIA_LOG_INFO, "[INFO] exit folder: %s\n", n->name());
            node_free(m, n);
            s->parent->child = s;
            m.scan_state = MEDIA_SCAN_WAIT_FOLDER;
            m.current = s;
            enter_folder(m, s);
            return;
        }
        if (!n->parent) {
            media_scan_end(m, MEDIA_SCAN_COMPLETE);
            return;
        }
        media_node* up = n->parent;
        media_log(m, MEDIA_LOG_INFO, "[INFO] exit folder: %s\n", n->name());
        node_free(m, n);
        up->child = nullptr;
        n = up;
        m.current = up;
    }
}

// A sub-folder of the current folder becomes a node at the end of its
// children. False when no memory is left (the scan has ended).
bool add_folder(media_ctx& m, const media_item_record& r)
{
    media_node* n = node_new(m, m.current, r.id, r.index, r.name);
    if (!n) {
        media_log(m, MEDIA_LOG_ERROR, "[ERROR] alloc node fail!\n");
        media_scan_end(m, MEDIA_SCAN_NO_MEMORY);
        return false;
    }
    if (m.last_child)
        m.last_child->next = n;
    else
        m.current->child = n;
    m.last_child = n;
    return true;
}

// Reports a file. False when the handler ended the scan.
bool report_file(media_ctx& m, const media_item_record& r)
{
    ++m.song_count;
    const uint32_t serial = m.scan_serial;
    if (m.events.on_item)
        m.events.on_item(m.current, r.name, r.id, r.index, m.first_in_folder != 0);
    if (m.scan_serial != serial)
        return false;
    m.first_in_folder = 0;
    return true;
}

void enter_first_child(media_ctx& m)
{
    m.scan_state = MEDIA_SCAN_WAIT_FOLDER;
    m.current = m.current->child;
    enter_folder(m, m.current);
}

void advance_after_folder_request(media_ctx& m, const media_item_record& r)
{
    if (r.kind == MEDIA_KIND_EMPTY) {
        m.hold_since_ms = media_now(m);
        m.hold_count = 1;
        m.scan_state = MEDIA_SCAN_HOLD;
        return;
    }
    m.first_in_folder = 1;
    if (!r.is_file) {
        if (!add_folder(m, r))
            return;
        media_log(m, MEDIA_LOG_INFO, "[INFO] got first folder: %s\n", r.name);
        if (r.is_last) {
            m.current = m.last_child;
            enter_folder(m, m.current);
        } else {
            query_next(m, r.index);
        }
        return;
    }
    media_log(m, MEDIA_LOG_INFO, "[INFO] got first file: %s\n", r.name);
    if (!report_file(m, r))
        return;
    if (!r.is_last)
        query_next(m, r.index);
    else
        leave_folder(m);
}

void advance_after_item_query(media_ctx& m, const media_item_record& r)
{
    if (!r.is_file) {
        if (!add_folder(m, r))
            return;
        media_log(m, MEDIA_LOG_INFO, "[INFO] got next folder: %s\n", r.name);
        if (!r.is_last)
            query_next(m, r.index);
        else
            enter_first_child(m);
        return;
    }
    media_log(m, MEDIA_LOG_INFO, "[INFO] got next file: %s\n", r.name);
    if (!report_file(m, r))
        return;
    if (!r.is_last)
        query_next(m, r.index);
    else if (m.current->child)
        enter_first_child(m);
    else
        leave_folder(m);
}

}  // namespace

void media_scan_send_folder(media_ctx& m, uint32_t id)
{
    const std::vector<uint8_t> cmd = media_id_command(MEDIA_EXEC_LIST_FOLDER, id);
    m.last_request_ms = media_now(m);
    media_send(m, cmd.data(), cmd.size());
}

void media_scan_send_item(media_ctx& m, uint16_t index)
{
    const std::vector<uint8_t> cmd = media_next_item_command(index);
    m.last_request_ms = media_now(m);
    media_send(m, cmd.data(), cmd.size());
}

void media_scan_advance(media_ctx& m, const media_item_record* r)
{
    if (!m.root)
        return;
    switch (m.scan_state) {
    case MEDIA_SCAN_WAIT_FOLDER:
        if (r)
            advance_after_folder_request(m, *r);
        break;
    case MEDIA_SCAN_WAIT_ITEM:
        if (r)
            advance_after_item_query(m, *r);
        break;
    default:   // the hold after an empty folder has run out
        leave_folder(m);
        break;
    }
}

void media_scan_start(media_ctx& m)
{
    if (m.root) {
        media_log(m, MEDIA_LOG_WARNING, "[WARNING] scanner is working!\n");
        return;
    }
    media_node* root = node_new(m, nullptr, 0, 0, ROOT_NAME);
    if (!root) {
        // Nothing to walk, but whoever waits for the scan must hear it ended.
        media_log(m, MEDIA_LOG_ERROR, "[ERROR] alloc node fail!\n");
        m.song_count = 0;
        if (m.events.on_scan_done)
            m.events.on_scan_done(0, MEDIA_SCAN_NO_MEMORY);
        return;
    }
    ++m.scan_serial;
    m.last_status_ms = media_now(m);
    m.scan_state = MEDIA_SCAN_WAIT_FOLDER;
    m.first_in_folder = 1;
    m.root = m.current = root;
    m.last_child = nullptr;
    m.song_count = 0;
    m.retry_count = 0;
    m.quiet = 0;
    m.hold_count = 0;
    if (m.stream)
        ring_buf_reset(m.stream.get());
    media_log(m, MEDIA_LOG_INFO, "[INFO] enter folder: %s\n", ROOT_NAME);
    media_scan_send_folder(m, 0);
}

void media_scan_cancel(media_ctx& m) { media_scan_end(m, MEDIA_SCAN_CANCELLED); }

void media_scan_end(media_ctx& m, int code)
{
    const bool had_tree = m.root != nullptr;
    tree_free(m, m.root);
    m.root = m.current = m.last_child = nullptr;
    ++m.scan_serial;
    if (m.stream)
        ring_buf_reset(m.stream.get());
    media_log(m, MEDIA_LOG_INFO, "[INFO] finished!\n");
    media_log(m, MEDIA_LOG_INFO, "[INFO] memory leak count: %d\n", m.live_blocks);
    media_log(m, MEDIA_LOG_INFO, "[INFO] song count: %d\n", m.song_count);
    if (had_tree && m.events.on_scan_done)
        m.events.on_scan_done(m.song_count, code);
}
