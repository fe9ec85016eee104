// The grammar of fixed layouts: a layout string parsed into a tree of
// descriptors, once, and kept for the next statement that uses it.
//
// A layout is a parenthesised, comma-separated list of descriptors, written
// as in the report's code: nX (n blanks), a quoted text ("..." or '...', a
// doubled quote standing for one), / (ends the line), Iw, Fw.d, Ew.d, Aw, A,
// SP, SS, and a count before a descriptor, a slash or a parenthesised group
// that repeats it ("24f5.1", "40(f7.3,1x)"). Letters may be in either case;
// blanks outside texts are ignored; a slash needs no comma around it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::detail {

struct LayoutNode {
  enum class Kind { text, skip, slash, integer, fixed, exponential, alpha, sign_plus, sign_suppress, group };
  Kind kind = Kind::text;
  int repeat = 1;    // repeat count (slashes, data descriptors and groups)
  int width = 0;     // w of Iw, Fw.d, Ew.d, Aw (0 for A alone); n of nX
  int decimals = 0;  // d of Fw.d, Ew.d
  std::string text;  // quoted text
  std::vector<LayoutNode> children;  // a group's descriptors

  // True for the descriptors that take an item.
  bool takes_item() const {
    return kind == Kind::integer || kind == Kind::fixed || kind == Kind::exponential || kind == Kind::alpha;
  }
};

struct Layout {
  std::vector<LayoutNode> nodes;  // the top-level descriptors
  // Where the layout resumes when items remain after its end: the last
  // top-level group, with its repeat count, or the start when it has none.
  std::size_t reversion = 0;
  // Whether the descriptors from `reversion` on take any item: without one,
  // remaining items could never be written.
  bool reversion_takes_items = false;
};

// Parses a layout string; throws std::invalid_argument naming the layout and
// the position when it is malformed (a programming error in the caller).
Layout parse_layout(std::string_view layout);

// The parsed form of `layout`, parsed on its first use and cached for the
// thread's lifetime (the report's layouts are a few dozen literals).
const Layout& cached_layout(std::string_view layout);

}  // namespace rt::detail
