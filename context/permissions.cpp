#include "context/permissions.h"

namespace context {

CommandPermissionTable build_permission_table() { return {}; }

bool permitted(const CommandPermissionTable& table, std::string_view key, std::string_view window_label,
               std::string_view webview_label, bool local_page) {
  return false;
}

}  // namespace context
