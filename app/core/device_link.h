// The device list's hold on the link: while the list is open the UDP link
// has no mixer; CONNECT gives it one and reads every value again. Links with
// a fixed far end (TCP to the local relay, serial) stay as they are while
// the list is open; CONNECT switches them to UDP with the chosen mixer.
#pragma once
#include <cstdint>

struct app_core;

// The list opens: a UDP link lets go of its mixer (nothing is sent, nothing
// received), the mixer counts as not connected and every pending request
// and write is forgotten.
void device_link_release(app_core& app);

// CONNECT: the link talks UDP to `address` (host order) and reads every
// value again. Returns false, changing nothing, when the link is blocked
// (a mixer of another kind was met).
bool device_link_choose(app_core& app, uint32_t address);
