// The platform plugins start-up registers, in this order: notifications,
// single instance (Builder::single_instance), start with the desktop
// session, dialogs, file system.
#pragma once

#include "platform/app.h"

namespace platform {

Plugin notification_plugin();
Plugin autostart_plugin();
Plugin dialog_plugin();
Plugin fs_plugin();

}  // namespace platform
