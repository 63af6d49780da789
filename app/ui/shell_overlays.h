// Overlays the shell puts over the whole interface: the lock overlay of the
// supervision tick and the message that blocks a mixer of the wrong kind.
#pragma once
#include <QWidget>

// Puts up (true) or removes (false) a transparent layer over the active
// screen that swallows all pointer input. Repeated calls change nothing.
void lock_overlay_set(bool on);
bool lock_overlay_present();

// The identity-mismatch message: a black 80 % layer above everything with a
// centred box and the translated connection-problem text. Never removed;
// a second call changes nothing.
void show_identity_blocked();
QWidget* identity_blocked_layer();

// The source text of the message, translated when shown.
constexpr const char* IDENTITY_BLOCKED_TEXT =
    "您的设备连接出现了问题.\n可能是浏览器使用了过期的缓存数据造成的.\n"
    "你可以通过清除浏览器缓存然后重新连接设备来解决此问题.";
