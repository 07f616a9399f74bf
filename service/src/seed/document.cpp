/*
 * Turns compact authoring markup into a JSON tree of typed block nodes whose text nodes carry
 * inline marks, and counts the words in such a tree. markup_to_document splits the text into lines
 * and walks them with one shared index. Each iteration picks a block builder from the first
 * trimmed line, and that builder consumes as many lines as the block needs. Block text goes
 * through text_block, which feeds the lines into an InlineParser; the parser tracks the open marks
 * and emits a text node whenever they change. count_words walks the finished tree and counts
 * whitespace-separated runs in each text block.
 */
#include "seed/document.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantoro::seed {

namespace {

using rpc::Json;

// Only the back also drops '\r', so lines split on '\n' from CRLF text lose their carriage return.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// substr clamps to the string's length, so a string shorter than the prefix compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Inline parser: turns marked-up text into text nodes, each with the marks active at it in the
// order they were opened (the first opened mark innermost).
class InlineParser {
 public:
  // A nested parser for link text starts with the enclosing marks plus the link mark.
  explicit InlineParser(std::vector<Json> base_marks = {}) : marks_(std::move(base_marks)) {}

  // Marks and the pending buffer persist across calls, so a mark opened on one line stays open on
  // the next; two-character markers are tested before '*', so "**" is bold rather than two
  // italics.
  void parse(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (starts_with(text.substr(i), "**")) {
        toggle("bold");
        i += 2;
      } else if (starts_with(text.substr(i), "__")) {
        toggle("underline");
        i += 2;
      } else if (starts_with(text.substr(i), "~~")) {
        toggle("strike");
        i += 2;
      } else if (text[i] == '*') {
        toggle("italic");
        i += 1;
      } else if (text[i] == '`') {
        // An unmatched backtick is kept as literal text; markers inside a code span are not
        // interpreted, and the span gets the current marks plus code.
        const auto end = text.find('`', i + 1);
        if (end == std::string_view::npos) {
          buffer_.push_back(text[i++]);
          continue;
        }
        flush();
        auto marks = marks_;
        marks.push_back(Json{{"type", "code"}});
        emit(std::string(text.substr(i + 1, end - i - 1)), marks);
        i = end + 1;
      } else if (text[i] == '[') {
        // Requires "](" and then ')' later in the text; "[a](b)" gives link text "a" and href "b",
        // and the text is parsed by its own parser so marks left open inside it do not leak out.
        const auto close = text.find("](", i);
        const auto end = close == std::string_view::npos ? close : text.find(')', close);
        if (end == std::string_view::npos) {
          buffer_.push_back(text[i++]);
          continue;
        }
        flush();
        auto marks = marks_;
        marks.push_back(
            Json{{"type", "link"},
                 {"attrs", {{"href", std::string(text.substr(close + 2, end - close - 2))}}}});
        InlineParser inner(marks);
        inner.parse(text.substr(i + 1, close - i - 1));
        for (auto& node : inner.finish()) nodes_.push_back(std::move(node));
        i = end + 1;
      } else {
        buffer_.push_back(text[i++]);
      }
    }
  }

  // Flushing first keeps the text before the break in its own node.
  void hard_break() {
    flush();
    nodes_.push_back(Json{{"type", "hardBreak"}});
  }

  // The nodes are moved out, so each parser is finished only once.
  std::vector<Json> finish() {
    flush();
    return std::move(nodes_);
  }

 private:
  // Flushing first gives the pending text the marks active before this toggle; closing removes the
  // mark wherever it sits, so "**a *b** c*" yields "a " [bold], "b" [bold, italic], " c" [italic].
  void toggle(std::string_view type) {
    flush();
    for (auto it = marks_.begin(); it != marks_.end(); ++it) {
      if ((*it)["type"] == type) {
        marks_.erase(it);
        return;
      }
    }
    marks_.push_back(Json{{"type", type}});
  }

  // Does nothing on an empty buffer, so back-to-back toggles create no empty text nodes; clear()
  // returns the moved-from string to a known empty state.
  void flush() {
    if (buffer_.empty()) return;
    emit(std::move(buffer_), marks_);
    buffer_.clear();
  }

  // The "marks" key is omitted when no mark is active.
  void emit(std::string text, const std::vector<Json>& marks) {
    Json node{{"type", "text"}, {"text", std::move(text)}};
    if (!marks.empty()) node["marks"] = marks;
    nodes_.push_back(std::move(node));
  }

  std::vector<Json> marks_;
  std::vector<Json> nodes_;
  std::string buffer_;
};

// Lines are joined by a single space that stays in the same text node, so "a" and "b" become text
// "a b"; a trailing backslash gives a hardBreak instead, even on the last line.
Json text_block(std::string_view type, const std::vector<std::string_view>& lines) {
  InlineParser parser;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = trim(lines[i]);
    const bool breaks = !line.empty() && line.back() == '\\';
    if (breaks) line.remove_suffix(1);
    parser.parse(line);
    if (breaks) {
      parser.hard_break();
    } else if (i + 1 < lines.size()) {
      parser.parse(" ");
    }
  }
  Json node{{"type", type}};
  auto content = parser.finish();
  // A block with no text keeps no "content" key.
  if (!content.empty()) node["content"] = std::move(content);
  return node;
}

Json paragraph(const std::vector<std::string_view>& lines) {
  return text_block("paragraph", lines);
}

// Because the loop runs while start <= size, "a\n" yields "a" and "", and empty text yields one
// empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "12. rest" → 12 and "rest"; no value when the line is no ordered item.
std::optional<std::pair<int, std::string_view>> ordered_item(std::string_view line) {
  std::size_t i = 0;
  int number = 0;
  // At most six digits are read, so the number stays within int; "12. " matches with empty rest,
  // while "3." at the end of the line does not.
  while (i < line.size() && i < 6 && line[i] >= '0' && line[i] <= '9') {
    number = number * 10 + (line[i] - '0');
    ++i;
  }
  if (i == 0 || i + 1 >= line.size() || line[i] != '.' || line[i + 1] != ' ') return std::nullopt;
  return std::make_pair(number, line.substr(i + 2));
}

// One leading and one trailing bar are dropped, then the line is split at each remaining bar with
// cells trimmed: "| a | b |" gives "a" and "b".
std::vector<std::string_view> table_cells(std::string_view line) {
  line = trim(line);
  if (!line.empty() && line.front() == '|') line.remove_prefix(1);
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  while (true) {
    const auto bar = line.find('|', start);
    cells.push_back(trim(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return cells;
}

// Any line made only of bars, dashes, colons and blanks counts, including "|" alone.
bool is_separator_row(std::string_view line) {
  return line.find_first_not_of("|-: \t") == std::string_view::npos;
}

}  // namespace

// Every branch must advance i, or the loop would not end; the branches are tried in the order
// written, and blank lines between blocks are skipped.
rpc::Json markup_to_document(std::string_view markup) {
  const auto lines = split_lines(markup);
  Json content = Json::array();
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = trim(lines[i]);
    if (line.empty()) {
      ++i;
      continue;
    }
    // Code lines keep their indentation and are joined with '\n'; without a closing fence the
    // block takes the rest of the text, and the ++i past the end is harmless because the loop
    // tests i.
    if (starts_with(line, "```")) {
      std::string code;
      ++i;
      while (i < lines.size() && !starts_with(trim(lines[i]), "```")) {
        if (!code.empty()) code.push_back('\n');
        code.append(lines[i]);
        ++i;
      }
      ++i;  // closing fence
      Json node{{"type", "codeBlock"}};
      const auto language = trim(line.substr(3));
      if (!language.empty()) node["attrs"] = {{"language", std::string(language)}};
      if (!code.empty()) node["content"] = Json::array({Json{{"type", "text"}, {"text", code}}});
      content.push_back(std::move(node));
      continue;
    }
    if (line == "---") {
      content.push_back(Json{{"type", "horizontalRule"}});
      ++i;
      continue;
    }
    // No space is needed after the hashes, and the level is capped at 3, so "#### Title" becomes a
    // level-3 heading with text "Title".
    if (line[0] == '#') {
      std::size_t level = 0;
      while (level < line.size() && line[level] == '#') ++level;
      Json node = text_block("heading", {line.substr(level)});
      node["attrs"] = {{"level", std::min<std::size_t>(level, 3)}};
      content.push_back(std::move(node));
      ++i;
      continue;
    }
    // A bare ">" line ends the current paragraph inside the quote, so a quote made only of such
    // lines has an empty content array.
    if (line[0] == '>') {
      Json quote{{"type", "blockquote"}, {"content", Json::array()}};
      std::vector<std::string_view> para;
      while (i < lines.size() && starts_with(trim(lines[i]), ">")) {
        auto inner = trim(trim(lines[i]).substr(1));
        if (inner.empty()) {
          if (!para.empty()) quote["content"].push_back(paragraph(para));
          para.clear();
        } else {
          para.push_back(inner);
        }
        ++i;
      }
      if (!para.empty()) quote["content"].push_back(paragraph(para));
      content.push_back(std::move(quote));
      continue;
    }
    // Each "- " line becomes one list item holding one paragraph; a line that follows without a
    // dash is not part of the item.
    if (starts_with(line, "- ")) {
      Json list{{"type", "bulletList"}, {"content", Json::array()}};
      while (i < lines.size() && starts_with(trim(lines[i]), "- ")) {
        list["content"].push_back(
            Json{{"type", "listItem"},
                 {"content", Json::array({paragraph({trim(lines[i]).substr(2)})})}});
        ++i;
      }
      content.push_back(std::move(list));
      continue;
    }
    // Only the first number matters: "3. a" then "7. b" gives start 3 and two items.
    if (auto first = ordered_item(line)) {
      Json list{{"type", "orderedList"}};
      if (first->first != 1) list["attrs"] = {{"start", first->first}};
      list["content"] = Json::array();
      while (i < lines.size()) {
        auto item = ordered_item(trim(lines[i]));
        if (!item) break;
        list["content"].push_back(
            Json{{"type", "listItem"}, {"content", Json::array({paragraph({item->second})})}});
        ++i;
      }
      content.push_back(std::move(list));
      continue;
    }
    // Only the first row that is not a separator becomes header cells; separator rows are skipped
    // wherever they appear, and rows keep whatever cell counts they were written with.
    if (line[0] == '|') {
      Json table{{"type", "table"}, {"content", Json::array()}};
      bool header = true;
      while (i < lines.size() && starts_with(trim(lines[i]), "|")) {
        const auto row_line = trim(lines[i]);
        ++i;
        if (is_separator_row(row_line)) continue;
        Json row{{"type", "tableRow"}, {"content", Json::array()}};
        for (auto cell : table_cells(row_line)) {
          row["content"].push_back(Json{{"type", header ? "tableHeader" : "tableCell"},
                                        {"content", Json::array({paragraph({cell})})}});
        }
        header = false;
        table["content"].push_back(std::move(row));
      }
      content.push_back(std::move(table));
      continue;
    }
    // The first line always passes this test, since any earlier branch would otherwise have taken
    // it, so each paragraph has at least one line and i advances; a numbered line after the first
    // ends the paragraph and starts a list.
    std::vector<std::string_view> para;
    while (i < lines.size()) {
      const auto l = trim(lines[i]);
      if (l.empty() || l[0] == '#' || l[0] == '>' || l[0] == '|' || starts_with(l, "- ") ||
          starts_with(l, "```") || l == "---" || (!para.empty() && ordered_item(l))) {
        break;
      }
      para.push_back(l);
      ++i;
    }
    content.push_back(paragraph(para));
  }
  return Json{{"type", "doc"}, {"content", std::move(content)}};
}

namespace {

// Text is concatenated with no separator and hard breaks become '\n', so "a**b**" collects as
// "ab"; nodes that are not objects are ignored.
void collect_text(const Json& node, std::string& out) {
  if (!node.is_object()) return;
  const auto type = node.value("type", std::string());
  if (type == "text") {
    if (auto it = node.find("text"); it != node.end() && it->is_string())
      out += it->get<std::string>();
    return;
  }
  if (type == "hardBreak") {
    out.push_back('\n');
    return;
  }
  if (auto it = node.find("content"); it != node.end() && it->is_array()) {
    for (const auto& child : *it) collect_text(child, out);
  }
}

// Counts each move from whitespace into non-whitespace: "  a b\nc " gives 3.
std::int64_t words_in(std::string_view text) {
  std::int64_t words = 0;
  bool in_word = false;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

}  // namespace

// Text blocks are counted as a whole and not recursed into further, so words never merge across
// blocks; containers such as lists, quotes and tables are summed from their children.
std::int64_t count_words(const rpc::Json& node) {
  if (!node.is_object()) return 0;
  const auto type = node.value("type", std::string());
  if (type == "paragraph" || type == "heading" || type == "codeBlock") {
    std::string text;
    collect_text(node, text);
    return words_in(text);
  }
  std::int64_t total = 0;
  if (auto it = node.find("content"); it != node.end() && it->is_array()) {
    for (const auto& child : *it) total += count_words(child);
  }
  return total;
}

}  // namespace vantoro::seed
