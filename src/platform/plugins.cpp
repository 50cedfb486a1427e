/*
 * Returns plugin descriptors that carry just a name; the other two initialisers are empty.
 */
#include "platform/plugins.h"

namespace platform {

Plugin notification_plugin() { return {"notification", {}, {}}; }
Plugin autostart_plugin() { return {"autostart", {}, {}}; }
Plugin dialog_plugin() { return {"dialog", {}, {}}; }
Plugin fs_plugin() { return {"fs", {}, {}}; }

}  // namespace platform
