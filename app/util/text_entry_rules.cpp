#include "app/util/text_entry_rules.h"

#include <algorithm>

#include "app/util/text_util.h"

edit_key edit_key_filter(uint32_t ch, int length)
{
    constexpr uint32_t ENTER = 13, ESCAPE = 27, CTRL_C = 3, BACKSPACE = 8, CTRL_Z = 26;
    if (ch == ENTER)
        return edit_key::commit;
    if (ch == ESCAPE)
        return edit_key::cancel;
    // Editing and copying keep working on a full box, and so does the decimal
    // point (numbers are corrected, not lengthened).
    if (ch == 0 || ch == CTRL_C || ch == BACKSPACE || ch == CTRL_Z || ch == '.')
        return edit_key::pass;
    return length >= EDIT_TYPED_MAX ? edit_key::swallow : edit_key::pass;
}

std::string edit_commit_text(std::string_view raw)
{
    std::string text = utf8_cut(raw, EDIT_COMMIT_MAX_BYTES);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

bool edit_commit_calls(bool has_callback, bool has_target, const std::string& text, uint16_t flags)
{
    return has_callback && has_target && (!text.empty() || (flags & EDIT_ALLOW_EMPTY));
}
