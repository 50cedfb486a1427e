#include "context/embed/html_scripts.h"

#include <algorithm>
#include <array>

namespace embed {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(text[at + i]) != word[i]) return false;
  return true;
}

// Whether `word` followed by white space, "/" or ">" starts at `at`.
bool tag_word_at(std::string_view html, size_t at, std::string_view word) {
  if (!starts_with_nocase(html, at, word)) return false;
  size_t after = at + word.size();
  return after < html.size() && (is_space(html[after]) || html[after] == '/' || html[after] == '>');
}

// Where the raw text of element `name` that starts at `from` ends: the first
// "</name" followed by white space, "/" or ">" (or the end of the document).
size_t raw_text_end(std::string_view html, size_t from, std::string_view name) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1))
    if (tag_word_at(html, at + 2, name)) return at;
  return html.size();
}

// Where a script's text that starts at `from` ends. Like other raw text it ends
// at "</script", except inside the escape a browser enters at "<!--" and a
// "<script" within it, up to the matching "</script" or "-->".
size_t script_end(std::string_view html, size_t from) {
  enum { kData, kEscaped, kDoubleEscaped } state = kData;
  int dashes = 0;  // "-" just before, for "-->"
  for (size_t i = from; i < html.size(); ++i) {
    const char c = html[i];
    if (state == kData) {
      if (c != '<') continue;
      if (html.compare(i, 2, "</") == 0 && tag_word_at(html, i + 2, "script")) return i;
      if (html.compare(i, 4, "<!--") == 0) {
        state = kEscaped;
        dashes = 2;
        i += 3;
      }
      continue;
    }
    if (c == '-') {
      ++dashes;
      continue;
    }
    const bool closes = c == '>' && dashes >= 2;
    dashes = 0;
    if (closes) {
      state = kData;
    } else if (c == '<' && state == kEscaped) {
      if (html.compare(i, 2, "</") == 0 && tag_word_at(html, i + 2, "script")) return i;
      if (tag_word_at(html, i + 1, "script")) {
        state = kDoubleEscaped;
        i += 6;
      }
    } else if (c == '<' && html.compare(i, 2, "</") == 0 && tag_word_at(html, i + 2, "script")) {
      state = kEscaped;
      i += 7;
    }
  }
  return html.size();
}

// Skips past the next ">" (a bogus comment, a doctype, a processing instruction).
size_t skip_to_gt(std::string_view html, size_t from) {
  size_t gt = html.find('>', from);
  return gt == std::string_view::npos ? html.size() : gt + 1;
}

// "<!--" at `at`: returns the position after the comment.
size_t skip_comment(std::string_view html, size_t at) {
  size_t body = at + 4;
  // "<!-->" and "<!--->" are complete (empty) comments.
  if (html.substr(body, 1) == ">") return body + 1;
  if (html.substr(body, 2) == "->") return body + 2;
  for (size_t i = body; i < html.size(); ++i) {
    if (html.compare(i, 3, "-->") == 0) return i + 3;
    if (html.compare(i, 4, "--!>") == 0) return i + 4;
  }
  return html.size();
}

struct Tag {
  std::string name;
  std::vector<std::string> attributes;  // names, lower-case
  size_t end = 0;                       // position after ">"
};

// A start or end tag whose name starts at `at`, read up to its ">", with
// attribute values (quoted or not) skipped as values.
Tag read_tag(std::string_view html, size_t at) {
  Tag tag;
  size_t i = at;
  while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>') tag.name += lower(html[i++]);
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    std::string name;
    // The first character of a name may be "="; after it, "=" ends the name.
    name += lower(html[i++]);
    while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=')
      name += lower(html[i++]);
    tag.attributes.push_back(std::move(name));
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        size_t close = html.find(html[i], i + 1);
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
      }
    }
  }
  tag.end = html.size();  // unterminated tag: the document ends inside it
  return tag;
}

// Elements whose content is text up to their own end tag.
constexpr std::array<std::string_view, 8> kRawText = {"style", "textarea", "title", "xmp",
                                                      "iframe", "noembed", "noframes", "noscript"};

}  // namespace

std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> inline_scripts(std::string_view page) {
  const std::string normalized = normalize_newlines(page);
  const std::string_view html = normalized;
  std::vector<std::string> scripts;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.compare(i, 4, "<!--") == 0) {
      i = skip_comment(html, i);
    } else if (html.compare(i, 2, "<!") == 0 || html.compare(i, 2, "<?") == 0) {
      i = skip_to_gt(html, i + 2);
    } else if (html.compare(i, 2, "</") == 0 && i + 2 < html.size() && is_alpha(html[i + 2])) {
      i = read_tag(html, i + 2).end;
    } else if (i + 1 < html.size() && is_alpha(html[i + 1])) {
      Tag tag = read_tag(html, i + 1);
      i = tag.end;
      if (tag.name == "plaintext") break;  // the rest of the document is text
      if (tag.name == "script") {
        size_t end = script_end(html, i);
        if (std::find(tag.attributes.begin(), tag.attributes.end(), "src") == tag.attributes.end())
          scripts.emplace_back(html.substr(i, end - i));
        i = end;
      } else if (std::find(kRawText.begin(), kRawText.end(), tag.name) != kRawText.end()) {
        i = raw_text_end(html, i, tag.name);
      }
    } else {
      ++i;  // a "<" that opens nothing is text
    }
  }
  return scripts;
}

}  // namespace embed
