/*
 * Keeps the scanner's files as a folder-by-folder play list and converts it to and from JSON text
 * with cJSON. Printing builds a cJSON tree owned by a unique_ptr, so every return path frees it.
 * Parsing refills the list from scratch and skips folder or file objects of the wrong shape,
 * counting them instead of failing the whole text.
 */
#include "app/media/playlist.h"

#include <cJSON.h>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "app/util/text_util.h"

namespace {

struct json_deleter {
    // cJSON_Delete frees a node together with all its children, so only the root needs an owner.
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using json_ptr = std::unique_ptr<cJSON, json_deleter>;

const char* string_item(const cJSON* obj, const char* key)
{
    const cJSON* v = cJSON_GetObjectItemCaseSensitive(obj, key);
    // Null for a missing key, a non-string value, or a string without a buffer; callers treat null
    // as the wrong shape.
    return cJSON_IsString(v) && v->valuestring ? v->valuestring : nullptr;
}

}  // namespace

size_t playlist::file_count() const
{
    size_t n = 0;
    for (const playlist_folder& f : folders)
        n += f.files.size();
    return n;
}

void playlist_add_item(playlist& list, const char* folder_name, uint32_t id, const char* name, bool first)
{
    // A file reported before any folder still opens one, so back() below never runs on an empty
    // vector; null names become empty strings.
    if (first || list.folders.empty())
        list.folders.push_back({utf8_cut(folder_name ? folder_name : "", PLAYLIST_FOLDER_NAME_MAX), {}});
    list.folders.back().files.push_back({id, utf8_cut(name ? name : "", PLAYLIST_FILE_NAME_MAX)});
}

std::string playlist_print(const playlist& list)
{
    // Built by hand in cJSON's key order; cJSON prints the strings.
    json_ptr root(cJSON_CreateObject());
    cJSON* folders = cJSON_AddArrayToObject(root.get(), "folders");
    for (const playlist_folder& f : list.folders) {
        cJSON* fo = cJSON_CreateObject();
        // Each object is attached right after creation, so the root owns it and deleting the root
        // frees it too.
        cJSON_AddItemToArray(folders, fo);
        cJSON_AddStringToObject(fo, "c", "0");
        cJSON_AddStringToObject(fo, "n", f.name.c_str());
        cJSON* files = cJSON_AddArrayToObject(fo, "files");
        for (const playlist_entry& file : f.files) {
            char id[16];
            // 16 bytes hold the largest id, 4294967295: ten digits plus the terminator.
            std::snprintf(id, sizeof id, "%" PRIu32, file.id);
            cJSON* o = cJSON_CreateObject();
            cJSON_AddItemToArray(files, o);
            cJSON_AddStringToObject(o, "c", id);
            cJSON_AddStringToObject(o, "n", file.name.c_str());
        }
    }
    char* text = cJSON_PrintUnformatted(root.get());
    // cJSON_PrintUnformatted returns null on failure, which yields an empty string here.
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

bool playlist_parse_id(const char* text, uint32_t& id)
{
    if (!text || !*text)
        return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        // Any non-digit, including a sign or space, rejects the whole text.
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Checked after every digit, so the 64-bit accumulator stays small: "4294967296" fails at
        // its last digit.
        if (v > UINT32_MAX)
            return false;
    }
    id = static_cast<uint32_t>(v);
    return true;
}

playlist_read playlist_parse(std::string_view text, playlist& list)
{
    // Cleared first, so a failed read leaves an empty list rather than the previous one.
    list.folders.clear();
    playlist_read r;
    json_ptr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root) {
        r.problem = "not JSON";
        return r;
    }
    const cJSON* folders = cJSON_GetObjectItemCaseSensitive(root.get(), "folders");
    // A root that parses but is an array or a scalar fails here as well.
    if (!cJSON_IsObject(root.get()) || !cJSON_IsArray(folders)) {
        r.problem = "no \"folders\" list";
        return r;
    }
    r.ok = true;
    const cJSON* fo = nullptr;
    cJSON_ArrayForEach(fo, folders)
    {
        const char* name = string_item(fo, "n");
        const cJSON* files = cJSON_GetObjectItemCaseSensitive(fo, "files");
        // A folder of the wrong shape is skipped whole, its files included, and counts once in
        // skipped.
        if (!cJSON_IsObject(fo) || !string_item(fo, "c") || !name || !cJSON_IsArray(files)) {
            ++r.skipped;
            continue;
        }
        playlist_folder folder{utf8_cut(name, PLAYLIST_FOLDER_NAME_MAX), {}};
        const cJSON* file = nullptr;
        cJSON_ArrayForEach(file, files)
        {
            const char* id_text = string_item(file, "c");
            const char* file_name = string_item(file, "n");
            uint32_t id = 0;
            // playlist_parse_id rejects a null id_text, so a missing or non-string "c" also lands
            // here.
            if (!cJSON_IsObject(file) || !file_name || !playlist_parse_id(id_text, id)) {
                ++r.skipped;
                continue;
            }
            folder.files.push_back({id, utf8_cut(file_name, PLAYLIST_FILE_NAME_MAX)});
        }
        // The folder is kept even when all its files were skipped, so the list may hold empty
        // folders.
        list.folders.push_back(std::move(folder));
    }
    return r;
}
