// The hardware panel's hold on the screen: which layer and page are shown,
// the pages its keys open, its messages to the pages, the scenes page's
// confirmation for its scene keys, and the pages' calls to refresh its lights.
#pragma once

struct app_core;

// Run once the root page exists, before the first page is opened.
void panel_shell_connect(app_core& app);
