// The media client's way out: one command-114 frame per command, and its
// console lines by level.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/media/media_ctx.h"

// Builds one command-114 frame from n payload bytes and sends it; returns
// what the link's send returns (-1 when there is no link or the payload is
// too long).
int media_send(media_ctx& m, const uint8_t* payload, size_t n);

// Lines tagged "[INFO]" print at level 3, "[WARNING]" from 2, "[ERROR]" from 1.
constexpr int MEDIA_LOG_INFO = 3, MEDIA_LOG_WARNING = 2, MEDIA_LOG_ERROR = 1;
void media_log(const media_ctx& m, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
