/*
 * Turns a layout string into a tree of LayoutNode values by recursive descent, and keeps each
 * result per thread. Parser moves one cursor, i_, through the string: parse checks the outer
 * parenthesis, list reads descriptors up to a closing parenthesis, and item reads one descriptor,
 * going back into list for a group. Once the tree is built, parse marks where reversion starts and
 * whether anything from there on takes an item. Any malformed input ends in fail, which gives the
 * 1-based column.
 */
#include "runtime/layout.hpp"

#include <map>
#include <stdexcept>

namespace rt::detail {

namespace {

using Kind = LayoutNode::Kind;

class Parser {
 public:
  explicit Parser(std::string_view layout) : s_(layout) {}

  Layout parse() {
    Layout layout;
    if (next() != '(') fail("a layout starts with (");
    ++i_;
    layout.nodes = list();
    if (next() != '\0') fail("text after the closing parenthesis");
    // A later group overwrites an earlier one, so this finds the last group; with no group,
    // reversion stays 0. For "(1x,2(i2),f5.1)", reversion is 1.
    for (std::size_t k = 0; k < layout.nodes.size(); ++k) {
      if (layout.nodes[k].kind == Kind::group) layout.reversion = k;
    }
    // The search goes down into nested groups, so a tail that holds only texts, X or slashes
    // leaves the flag false, and leftover items are then refused.
    for (std::size_t k = layout.reversion; k < layout.nodes.size(); ++k) {
      if (takes_items(layout.nodes[k])) layout.reversion_takes_items = true;
    }
    return layout;
  }

 private:
  static bool takes_items(const LayoutNode& n) {
    if (n.takes_item()) return true;
    for (const auto& c : n.children) {
      if (takes_items(c)) return true;
    }
    return false;
  }

  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("layout " + std::string(s_) + ": " + what + " at column " + std::to_string(i_ + 1));
  }

  // The next character that is not a blank, upper-cased; '\0' at the end.
  char next() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    if (i_ == s_.size()) return '\0';
    const char c = s_[i_];
    // Only the returned character is upper-cased; s_ is unchanged, so quoted texts keep their
    // case.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  bool digit_next() {
    const char c = next();
    return c >= '0' && c <= '9';
  }

  int number() {
    if (!digit_next()) fail("a number is missing");
    long long n = 0;
    // Digits are read straight from s_ and not through next, so a blank ends the number. In "2
    // 4f5.1" the 4 then fails as an unknown descriptor.
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      n = n * 10 + (s_[i_++] - '0');
      // The cap keeps n, and the later cast to int, from overflowing.
      if (n > 1000000) fail("number too large");
    }
    return static_cast<int>(n);
  }

  // The descriptors of a list up to its closing parenthesis (consumed).
  std::vector<LayoutNode> list() {
    std::vector<LayoutNode> nodes;
    bool need_separator = false;  // an item was just read; a comma or a slash must follow
    for (;;) {
      const char c = next();
      if (c == '\0') fail("missing )");
      if (c == ')') {
        // "()" is accepted. A list may end after an item or a slash, but a comma right before ")"
        // fails.
        if (!nodes.empty() && !need_separator && nodes.back().kind != Kind::slash) fail("empty descriptor");
        ++i_;
        return nodes;
      }
      if (c == ',') {
        // A comma may follow an item or a slash; a leading comma or two commas in a row fail.
        if (!need_separator && (nodes.empty() || nodes.back().kind != Kind::slash)) fail("empty descriptor");
        ++i_;
        need_separator = false;
        continue;
      }
      LayoutNode n = item();
      // A slash clears the need for a comma, so "i2/i3" parses.
      if (n.kind != Kind::slash && need_separator) fail("a comma is missing");
      need_separator = n.kind != Kind::slash;
      nodes.push_back(std::move(n));
    }
  }

  LayoutNode item() {
    LayoutNode n;
    const bool counted = digit_next();
    const int count = counted ? number() : 1;
    // With no number, the count is 1. X takes the count as its width, so "x" skips one column and
    // "3x" skips three.
    if (counted && count == 0) fail("a count of 0");
    const char c = next();
    const auto no_count = [&] {
      if (counted) fail("a count before a descriptor that takes none");
    };
    switch (c) {
      case '(':
        ++i_;
        n.kind = Kind::group;
        n.repeat = count;
        n.children = list();
        return n;
      case '"':
      case '\'':
        no_count();
        n.kind = Kind::text;
        n.text = quoted(c);
        return n;
      case '/':
        ++i_;
        n.kind = Kind::slash;
        n.repeat = count;
        return n;
      case 'X':
        ++i_;
        n.kind = Kind::skip;
        n.width = count;
        return n;
      case 'I':
        ++i_;
        n.kind = Kind::integer;
        n.repeat = count;
        n.width = positive_width();
        return n;
      case 'F':
      case 'E':
        ++i_;
        n.kind = c == 'F' ? Kind::fixed : Kind::exponential;
        n.repeat = count;
        n.width = positive_width();
        if (next() != '.') fail("a . is missing");
        ++i_;
        n.decimals = number();
        // F accepts 0 decimals ("f5.0"), but E does not.
        if (n.kind == Kind::exponential && n.decimals == 0) fail("E needs at least one decimal");
        return n;
      case 'A':
        ++i_;
        n.kind = Kind::alpha;
        n.repeat = count;
        // A with no width is stored as width 0, which format.cpp writes at the text's own length.
        n.width = digit_next() ? positive_width() : 0;
        return n;
      // "SP" sets plus. A lone S or "SS" suppresses it; after a lone S the next character is left
      // for the list, as in "(s,i2)".
      case 'S': {
        no_count();
        ++i_;
        const char s = next();
        if (s == 'P') {
          ++i_;
          n.kind = Kind::sign_plus;
        } else {
          if (s == 'S') ++i_;
          n.kind = Kind::sign_suppress;
        }
        return n;
      }
      default:
        fail("unknown descriptor");
    }
  }

  int positive_width() {
    const int w = number();
    if (w == 0) fail("a width of 0");
    return w;
  }

  // Blanks inside the quotes are kept. A doubled quote stands for one, so 'don''t' gives don't.
  std::string quoted(char quote) {
    ++i_;
    std::string text;
    for (;;) {
      if (i_ == s_.size()) fail("unterminated text");
      const char c = s_[i_++];
      if (c == quote) {
        if (i_ < s_.size() && s_[i_] == quote) {
          text += quote;
          ++i_;
          continue;
        }
        return text;
      }
      text += c;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

Layout parse_layout(std::string_view layout) { return Parser(layout).parse(); }

const Layout& cached_layout(std::string_view layout) {
  // std::less<> lets find take the string_view directly. References into a std::map stay valid
  // after later insertions. If parsing throws, nothing is stored, so the next call throws again.
  thread_local std::map<std::string, Layout, std::less<>> cache;
  auto it = cache.find(layout);
  if (it == cache.end()) it = cache.emplace(std::string(layout), parse_layout(layout)).first;
  return it->second;
}

}  // namespace rt::detail
