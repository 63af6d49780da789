// Fields of the simulator's JSON answers on its control port ("media",
// "names", "scene N values"), read with cJSON. A field that is missing or of another type
// reads as -1 or as a text saying what came instead, so a failing check
// shows what the simulator answered.
#pragma once
#include <cJSON.h>

#include <string>

#include "tests/support/mixer_process.h"

// A number field of `ctl media`; -1 when there is none.
inline double media_number(const mixer_process& m, const char* key)
{
    cJSON* o = cJSON_Parse(m.ctl("media").c_str());
    const cJSON* v = cJSON_GetObjectItem(o, key);
    const double d = cJSON_IsNumber(v) ? v->valuedouble : -1;
    cJSON_Delete(o);
    return d;
}

// A text field of `ctl media`; empty when there is none.
inline std::string media_text(const mixer_process& m, const char* key)
{
    cJSON* o = cJSON_Parse(m.ctl("media").c_str());
    const cJSON* v = cJSON_GetObjectItem(o, key);
    std::string s = cJSON_IsString(v) ? v->valuestring : "";
    cJSON_Delete(o);
    return s;
}

// Name `slot` of the simulator's channel-name table.
inline std::string mixer_name(const mixer_process& m, int slot)
{
    const std::string answer = m.ctl("names");
    cJSON* a = cJSON_Parse(answer.c_str());
    std::string name = "<no answer: " + answer + ">";
    if (cJSON* item = cJSON_GetArrayItem(a, slot); cJSON_IsString(item))
        name = item->valuestring;
    cJSON_Delete(a);
    return name;
}

// Value `id` of stored scene n (`ctl scene N values`); -1 when there is none.
inline long scene_value(const mixer_process& m, int n, int id)
{
    cJSON* a = cJSON_Parse(m.ctl("scene " + std::to_string(n) + " values").c_str());
    const cJSON* v = cJSON_GetArrayItem(a, id);
    const long value = cJSON_IsNumber(v) ? static_cast<long>(v->valuedouble) : -1;
    cJSON_Delete(a);
    return value;
}
