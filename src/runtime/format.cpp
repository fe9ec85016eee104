// The free-form writer and the statement driver of fixed layouts. The layout
// grammar lives in layout.cpp, the text of each number in number_text.cpp.
#include "runtime/format.hpp"

#include <algorithm>
#include <stdexcept>

#include "runtime/layout.hpp"
#include "runtime/number_text.hpp"

namespace rt {

namespace {

using detail::LayoutNode;
using Kind = LayoutNode::Kind;

// Characters of a UTF-8 text (its continuation bytes do not count).
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Byte length of the first `chars` characters of a UTF-8 text.
std::size_t prefix_bytes(std::string_view s, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == chars) break;
  }
  return i;
}

// One fixed-layout statement: walks the parsed layout, taking items as the
// data descriptors need them.
class Statement {
 public:
  Statement(std::string_view layout, const std::vector<Item>& items) : layout_(layout), items_(items) {}

  std::vector<std::string> run(const detail::Layout& layout) {
    // The statement ends at the first descriptor that finds no item left, or
    // at the end of the layout when no item remains; while items remain the
    // layout resumes, on a new line, at its last top-level group.
    bool reached_end = run_list(layout.nodes, 0);
    while (reached_end && next_ < items_.size()) {
      if (!layout.reversion_takes_items) fail("items remain that no descriptor takes");
      end_line();
      reached_end = run_list(layout.nodes, layout.reversion);
    }
    end_line();
    return std::move(records_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::invalid_argument("layout " + std::string(layout_) + ": " + what);
  }

  // Carries out nodes[from..]; false when a descriptor found no item left.
  bool run_list(const std::vector<LayoutNode>& nodes, std::size_t from) {
    for (std::size_t k = from; k < nodes.size(); ++k) {
      if (!run_node(nodes[k])) return false;
    }
    return true;
  }

  bool run_node(const LayoutNode& n) {
    switch (n.kind) {
      case Kind::text:
        put(n.text);
        return true;
      case Kind::skip:
        column_ += static_cast<std::size_t>(n.width);
        return true;
      case Kind::slash:
        for (int r = 0; r < n.repeat; ++r) end_line();
        return true;
      case Kind::sign_plus:
        plus_ = true;
        return true;
      case Kind::sign_suppress:
        plus_ = false;
        return true;
      case Kind::group:
        for (int r = 0; r < n.repeat; ++r) {
          if (!run_list(n.children, 0)) return false;
        }
        return true;
      default:
        for (int r = 0; r < n.repeat; ++r) {
          if (next_ == items_.size()) return false;
          put_item(n, items_[next_++]);
        }
        return true;
    }
  }

  void put_item(const LayoutNode& n, const Item& item) {
    switch (n.kind) {
      case Kind::integer:
        if (!std::holds_alternative<Integer>(item)) fail("I needs an Integer item");
        put(detail::integer_field(std::get<Integer>(item), n.width, plus_));
        return;
      case Kind::fixed:
        put(detail::fixed_field(real_item(item), n.width, n.decimals, plus_));
        return;
      case Kind::exponential:
        put(detail::exponential_field(real_item(item), n.width, n.decimals, plus_));
        return;
      default: {
        if (!std::holds_alternative<std::string>(item)) fail("A needs a text item");
        const std::string& s = std::get<std::string>(item);
        const std::size_t length = char_count(s);
        const std::size_t width = static_cast<std::size_t>(n.width);
        if (n.width == 0 || length == width) {
          put(s);
        } else if (length > width) {
          put(std::string_view(s).substr(0, prefix_bytes(s, width)));
        } else {
          put(std::string(width - length, ' ') + s);
        }
      }
    }
  }

  Real real_item(const Item& item) const {
    if (!std::holds_alternative<Real>(item)) fail("F and E need a Real item");
    return std::get<Real>(item);
  }

  // Writes text at the current position; columns skipped by X before it
  // become blanks now, and only now, so no line ends in skipped blanks.
  void put(std::string_view text) {
    if (column_ > chars_) line_.append(column_ - chars_, ' ');
    line_ += text;
    chars_ = column_ = std::max(column_, chars_) + char_count(text);
  }

  void end_line() {
    records_.push_back(std::move(line_));
    line_.clear();
    chars_ = column_ = 0;
  }

  std::string_view layout_;
  const std::vector<Item>& items_;
  std::size_t next_ = 0;
  std::vector<std::string> records_;
  std::string line_;
  std::size_t chars_ = 0;   // characters in line_
  std::size_t column_ = 0;  // current position, at or beyond chars_
  bool plus_ = false;
};

// A Complex item in a fixed layout takes two descriptors, real part then
// imaginary part.
bool has_complex(const std::vector<Item>& items) {
  for (const auto& item : items) {
    if (std::holds_alternative<Complex>(item)) return true;
  }
  return false;
}

std::vector<Item> split_complex(const std::vector<Item>& items) {
  std::vector<Item> out;
  out.reserve(items.size() * 2);
  for (const auto& item : items) {
    if (const Complex* z = std::get_if<Complex>(&item)) {
      out.emplace_back(z->real());
      out.emplace_back(z->imag());
    } else {
      out.push_back(item);
    }
  }
  return out;
}

}  // namespace

std::string format_free(const std::vector<Item>& items) {
  std::string line = " ";
  bool after_number = false;
  for (const auto& item : items) {
    if (const std::string* text = std::get_if<std::string>(&item)) {
      if (after_number) line += ' ';
      line += *text;
      after_number = false;
      continue;
    }
    if (const Integer* i = std::get_if<Integer>(&item)) {
      const long long v = *i;
      line += v < 0 ? " -" : "  ";
      line += std::to_string(v < 0 ? -v : v);
    } else if (const Real* r = std::get_if<Real>(&item)) {
      const std::string text = free_real(*r);
      line += text[0] == '-' ? " " : "  ";
      line += text;
    } else {
      // A Complex is a blank, then (re,im), each part as a free-form Real.
      const Complex z = std::get<Complex>(item);
      line += " (";
      line += free_real(z.real());
      line += ',';
      line += free_real(z.imag());
      line += ')';
    }
    after_number = true;
  }
  return line;
}

std::vector<std::string> format_fixed(std::string_view layout, const std::vector<Item>& items) {
  const detail::Layout& parsed = detail::cached_layout(layout);
  if (has_complex(items)) {
    const std::vector<Item> split = split_complex(items);
    return Statement(layout, split).run(parsed);
  }
  return Statement(layout, items).run(parsed);
}

void write_free_items(Unit u, const std::vector<Item>& items) { write_record(u, format_free(items)); }

void write_fixed(Unit u, std::string_view layout, const std::vector<Item>& items) {
  for (const auto& r : format_fixed(layout, items)) write_record(u, r);
}

}  // namespace rt
