// Vertical centring of multi-line label text: the line count and the offset
// of the first line.
#pragma once
#include <string_view>

// Lines of a text: each "\n", and each "\r" not followed by "\n", starts a
// new one. An empty text is one (empty) line.
int text_line_count(std::string_view text);

// Top offset of the text block inside a label of the given height.
int centred_text_offset(int label_height, int lines, int line_height, int border_width);
