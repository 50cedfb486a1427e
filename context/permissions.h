// Which windows may call which platform commands ("plugin:window|show").
// The program's own commands have no entry and are never checked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace context {

struct Grant {
  bool local_only = true;                     // call must come from a page the shell serves
  std::vector<std::string> window_patterns;  // exact labels
  std::vector<std::string> webview_patterns;
};

struct CommandPermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;  // ordered by byte value
};

CommandPermissionTable build_permission_table();

// True when a grant of `key` matches the calling window/web view and page origin.
bool permitted(const CommandPermissionTable& table, std::string_view key,
               std::string_view window_label, std::string_view webview_label, bool local_page);

}  // namespace context
