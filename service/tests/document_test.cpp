// Authoring markup of the sample chapters → chapter documents, and word counts.
#include <gtest/gtest.h>

#include "seed/document.h"

namespace vantoro::seed {
namespace {

using rpc::Json;

// Returns only the top-level content list, which is the part that differs between cases.
Json blocks(std::string_view markup) { return markup_to_document(markup)["content"]; }

// Member order inside nodes does not matter to readers of a document.
nlohmann::json unordered(const Json& json) { return nlohmann::json::parse(json.dump()); }

// Each snippet becomes a block list compared to the expected JSON. Both sides are re-parsed into
// nlohmann::json, whose objects compare without regard to member order.
TEST(Markup, BlocksBecomeDocumentNodes) {
  const struct {
    const char* name;
    const char* markup;
    const char* expected;  // the document's content list
  } cases[] = {
      {"paragraph lines join with a space", "one\ntwo",
       R"([{"type":"paragraph","content":[{"type":"text","text":"one two"}]}])"},
      {"blank lines separate paragraphs", "one\n\ntwo",
       R"([{"type":"paragraph","content":[{"type":"text","text":"one"}]},)"
       R"({"type":"paragraph","content":[{"type":"text","text":"two"}]}])"},
      {"a trailing backslash is a hard break", "line\\\nnext",
       R"([{"type":"paragraph","content":[{"type":"text","text":"line"},{"type":"hardBreak"},)"
       R"({"type":"text","text":"next"}]}])"},
      {"headings keep their level, at most 3", "## Two\n#### Four",
       R"([{"type":"heading","content":[{"type":"text","text":"Two"}],"attrs":{"level":2}},)"
       R"({"type":"heading","content":[{"type":"text","text":"Four"}],"attrs":{"level":3}}])"},
      {"quotes hold paragraphs", "> a\n> b\n>\n> c",
       R"([{"type":"blockquote","content":[)"
       R"({"type":"paragraph","content":[{"type":"text","text":"a b"}]},)"
       R"({"type":"paragraph","content":[{"type":"text","text":"c"}]}]}])"},
      {"bullet items hold one paragraph each", "- a\n- b",
       R"([{"type":"bulletList","content":[)"
       R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]},)"
       R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"b"}]}]}]}])"},
      {"an ordered list that does not start at 1 says where it starts", "3. c\n4. d",
       R"([{"type":"orderedList","attrs":{"start":3},"content":[)"
       R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"c"}]}]},)"
       R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"d"}]}]}]}])"},
      {"an ordered list from 1 has no start", "1. a",
       R"([{"type":"orderedList","content":[)"
       R"({"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]}]}])"},
      {"tables: header row, separator skipped, plain cells", "| A | B |\n|---|---|\n| 1 | 2 |",
       R"([{"type":"table","content":[)"
       R"({"type":"tableRow","content":[)"
       R"({"type":"tableHeader","content":[{"type":"paragraph","content":[{"type":"text","text":"A"}]}]},)"
       R"({"type":"tableHeader","content":[{"type":"paragraph","content":[{"type":"text","text":"B"}]}]}]},)"
       R"({"type":"tableRow","content":[)"
       R"({"type":"tableCell","content":[{"type":"paragraph","content":[{"type":"text","text":"1"}]}]},)"
       R"({"type":"tableCell","content":[{"type":"paragraph","content":[{"type":"text","text":"2"}]}]}]}]}])"},
      {"fenced code keeps its lines and marks nothing", "```text\na *b*\n  c\n```",
       R"([{"type":"codeBlock","attrs":{"language":"text"},)"
       R"("content":[{"type":"text","text":"a *b*\n  c"}]}])"},
      {"a rule", "a\n\n---\n\nb",
       R"([{"type":"paragraph","content":[{"type":"text","text":"a"}]},{"type":"horizontalRule"},)"
       R"({"type":"paragraph","content":[{"type":"text","text":"b"}]}])"},
  };
  for (const auto& c : cases) {
    // The case name is streamed so a failure shows which block rule broke.
    EXPECT_EQ(unordered(blocks(c.markup)), nlohmann::json::parse(c.expected)) << c.name;
  }
}

// Each text run lists every mark open at that point, in the order the marks opened: bold before
// italic, italic before link. An opener without its closer stays literal text.
TEST(Markup, MarksWrapInTheOrderTheyOpen) {
  const struct {
    const char* name;
    const char* markup;
    const char* expected;  // the first paragraph's content
  } cases[] = {
      {"bold then italic inside it", "**a *b***",
       R"([{"type":"text","text":"a ","marks":[{"type":"bold"}]},)"
       R"({"type":"text","text":"b","marks":[{"type":"bold"},{"type":"italic"}]}])"},
      {"strike, underline and code", "~~x~~ __y__ `z*`",
       R"([{"type":"text","text":"x","marks":[{"type":"strike"}]},{"type":"text","text":" "},)"
       R"({"type":"text","text":"y","marks":[{"type":"underline"}]},{"type":"text","text":" "},)"
       R"({"type":"text","text":"z*","marks":[{"type":"code"}]}])"},
      {"links carry their address and the marks around them", "*see [here](https://a.example/x)*",
       R"([{"type":"text","text":"see ","marks":[{"type":"italic"}]},)"
       R"({"type":"text","text":"here","marks":[{"type":"italic"},)"
       R"({"type":"link","attrs":{"href":"https://a.example/x"}}]}])"},
      {"an unfinished link or code span is plain text", "[no link `here",
       R"([{"type":"text","text":"[no link `here"}])"},
  };
  for (const auto& c : cases) {
    // Only the first paragraph's inline content is compared, since each snippet is a single
    // paragraph.
    EXPECT_EQ(unordered(blocks(c.markup)[0]["content"]), nlohmann::json::parse(c.expected))
        << c.name;
  }
}

// Empty markup still gives a doc node, with an empty content list rather than no content member.
TEST(Markup, TheRootIsADocument) {
  const auto document = markup_to_document("");
  EXPECT_EQ(document, Json::parse(R"({"type":"doc","content":[]})"));
}

// Words are counted over all text in the document, including headings, list items, table cells and
// code blocks. Words are split at whitespace and hard breaks but not at marks.
TEST(WordCount, CountsWordsOfEveryTextBlock) {
  const struct {
    const char* markup;
    std::int64_t words;
  } cases[] = {
      {"", 0},
      {"one two  three", 3},
      {"bro**ken** word", 2},  // marks inside a word do not split it
      {"end\\\nstart", 2},     // a hard break separates words
      {"# Title\n\n- item one\n- item two\n\n| a b | c |\n|---|---|\n| d | e f |", 11},
      {"```\nlet x = 1;\n```", 4},
      {"Ìjàpá ń gbé", 3},
  };
  // Worked example for the mixed case: "Title" gives 1, the two list items give 2 each, and the
  // cells "a b", "c", "d", "e f" give 6, for 11. The code block counts its four space-separated
  // tokens.
  for (const auto& c : cases) {
    EXPECT_EQ(count_words(markup_to_document(c.markup)), c.words) << c.markup;
  }
}

}  // namespace
}  // namespace vantoro::seed
