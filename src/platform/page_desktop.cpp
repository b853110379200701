/*
 * Drops every milestone: no host listens on the desktop.
 */
#include "platform/page.h"

void platform_announce(const char*) {}
