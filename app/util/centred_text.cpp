/*
 * Counts the lines of a label text and finds the top offset that centres them between the label's
 * borders.
 */
#include "app/util/centred_text.h"

int text_line_count(std::string_view text)
{
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++lines;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++lines;
    }
    return lines;
}

int centred_text_offset(int label_height, int lines, int line_height, int border_width)
{
    // Example: height 40, two 12-pixel lines and border 2 give (40 - 24 - 4) / 2 = 6.
    return (label_height - lines * line_height - 2 * border_width) / 2;
}
