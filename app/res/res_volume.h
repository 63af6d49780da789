// The resource volume: the in-memory FAT image mounted as drive "0:".
//
// Paths may carry the drive prefix "0:" or none ("0:" is the current
// drive); any other drive letter is refused. Everything is read-only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/res/fat_volume.h"

constexpr char RES_DRIVE = '0';

// Mounts the image carried inside the program. Prints a console line and
// returns false when it is damaged; every later look-up then fails.
bool res_mount();
// Mounts another image (tests, tools). The bytes must outlive the mount.
bool res_mount_image(const uint8_t* image, size_t size);
void res_unmount();
bool res_mounted();

// The image carried inside the program.
const uint8_t* res_volume_image();
size_t res_volume_image_size();

// The widget side's file-system driver for drive "0".
int res_open(std::string_view path, fat_file& f);
int res_opendir(std::string_view path, fat_dir& d);

// Reads a whole file; false (and out empty) when it is missing or damaged.
bool res_read_file(std::string_view path, std::vector<uint8_t>& out);
