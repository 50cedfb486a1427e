// Finds the inline scripts of an HTML page the way a browser's tokenizer does,
// so that their hashes match what the web view checks against the policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace embed {

// CR LF and lone CR become LF, as the browser's input stream does before parsing.
std::string normalize_newlines(std::string_view text);

// The bodies of every <script> element without a src attribute, in document
// order, exactly as written between the start tag and the end tag (after
// newline normalisation). Comments, quoted attribute values and the contents
// of raw-text elements (style, textarea, title, ...) are skipped; a script ends
// where a browser ends it (the first "</script", unless inside "<!-- <script").
std::vector<std::string> inline_scripts(std::string_view html);

}  // namespace embed
