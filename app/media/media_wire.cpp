/*
 * Builds and reads the media player's link bytes: command units made of a little-endian 16-bit
 * value followed by an opcode, the multi-unit commands for ids and folder items, and the 12-byte
 * status payloads. An id command is three units (9 bytes) with the execute unit last; the item
 * query is two units.
 */
#include "app/media/media_wire.h"

#include <cstring>

void media_unit_put(std::vector<uint8_t>& out, uint8_t op, uint16_t value)
{
    // Low byte first, then high byte, then the opcode: value 0x1234 with op 0xD1 appends 34 12 D1.
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(op);
}

std::vector<media_unit> media_units_parse(const uint8_t* payload, size_t n)
{
    std::vector<media_unit> units;
    // The bound i + 3 <= n stops before a trailing partial unit, so n = 7 yields two units and
    // ignores the last byte.
    for (size_t i = 0; i + MEDIA_UNIT_BYTES <= n; i += MEDIA_UNIT_BYTES)
        units.push_back({le16(payload + i), payload[i + 2]});
    return units;
}

std::vector<uint8_t> media_id_command(media_exec exec, uint32_t id)
{
    std::vector<uint8_t> out;
    // Example: id 0x00012345 sends ARG_HI 0x0001, then ARG_LO 0x2345, then EXEC with the
    // sub-command.
    media_unit_put(out, MEDIA_OP_ARG_HI, static_cast<uint16_t>(id >> 16));
    media_unit_put(out, MEDIA_OP_ARG_LO, static_cast<uint16_t>(id & 0xFFFF));
    media_unit_put(out, MEDIA_OP_EXEC, exec);
    return out;
}

std::vector<uint8_t> media_next_item_command(uint16_t index)
{
    std::vector<uint8_t> out;
    // The index travels alone in an ARG_HI unit with no ARG_LO unit, which is why this command is
    // 6 bytes.
    media_unit_put(out, MEDIA_OP_ARG_HI, index);
    media_unit_put(out, MEDIA_OP_EXEC, MEDIA_EXEC_NEXT_ITEM);
    return out;
}

const char* media_device_name(int device)
{
    static const char* const names[] = {"none",   "sd card",   "u-disk",           "fm",
                                        "linein", "unknown",   "bluetooth",        "linein to u-disk",
                                        "linein to sd card",   "usb audio",        "spdif"};
    // Checking against the last enum value keeps the index inside the 11-entry table, so negatives
    // and values above 10 give "unknown"; index 5 reads "unknown" from the table itself.
    if (device < 0 || device > MEDIA_DEV_SPDIF)
        return "unknown";
    return names[device];
}

void media_state_report_encode(const media_state_report& r, uint8_t* p)
{
    // Clearing all 12 bytes first leaves the unused bytes 3 and 4 zero.
    std::memset(p, 0, MEDIA_STATUS_PAYLOAD);
    p[0] = static_cast<uint8_t>(r.usb_state & 0x7F);   // bit 7 would make it a special frame
    p[1] = r.play_device;
    p[2] = r.play_state;
    // The counts go out low byte first, while the time report's ids go out high byte first through
    // put_be32.
    p[5] = static_cast<uint8_t>(r.total_files & 0xFF);
    p[6] = static_cast<uint8_t>(r.total_files >> 8);
    p[7] = static_cast<uint8_t>(r.current_file & 0xFF);
    p[8] = static_cast<uint8_t>(r.current_file >> 8);
    p[9] = r.elapsed_min;
    p[10] = r.elapsed_sec;
    p[11] = r.codec_repeat;
}

void media_time_report_encode(uint8_t elapsed_sec, uint8_t total_min, uint8_t total_sec, uint32_t file_id,
                              uint32_t other, uint8_t* p)
{
    std::memset(p, 0, MEDIA_STATUS_PAYLOAD);
    // 0x80 in p[0] marks a special frame, which is why the state report masks usb_state to 7 bits.
    p[0] = MEDIA_TIME_REPORT;
    p[1] = elapsed_sec;
    p[2] = total_min;
    p[3] = total_sec;
    put_be32(p + 4, file_id);
    put_be32(p + 8, other);
}
