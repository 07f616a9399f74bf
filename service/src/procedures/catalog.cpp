// The catalog namespace: genres, work records and chapters.
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "procedures/procedures.h"
#include "rpc/input.h"

namespace vantoro::procedures {

namespace {

using rpc::Array;
using rpc::DateTime;
using rpc::Object;
using rpc::ProcedureResult;
using rpc::RequestContext;
using rpc::RpcError;
using rpc::Value;

std::optional<std::string> caller_id(const RequestContext& context) {
  if (auto id = context.user_id()) return std::string(*id);
  return std::nullopt;
}

ProcedureResult genres(RequestContext& context, const Value&) {
  auto q = context.db.query(
      "SELECT wg.genre, COUNT(*) FROM work_genres wg"
      " JOIN works w ON w.id = wg.work_id AND w.status = 'published'"
      " GROUP BY wg.genre ORDER BY COUNT(*) DESC, wg.genre");
  Array out;
  while (q.step()) {
    out.push_back(Value::record({{"genre", q.text(0)}, {"count", q.int64(1)}}));
  }
  return Value(std::move(out));
}

ProcedureResult get_work(RequestContext& context, const Value& input) {
  auto record = rpc::input_record(input);
  if (!record) return unexpected(std::move(record).error());
  auto id = rpc::required_text(**record, "id");
  if (!id) return unexpected(std::move(id).error());
  const auto viewer = caller_id(context);
  db::ReadTransaction reading(context.db);  // one snapshot for the record's parts

  Object work;
  {
    auto q = context.db.query(
        "SELECT w.id, w.title, u.name, w.author_id, u.is_verified_publisher, w.cover_url,"
        " w.description, w.language, w.created_at, w.updated_at"
        " FROM works w JOIN users u ON u.id = w.author_id"
        " WHERE w.id = ? AND (w.status = 'published' OR w.author_id = ?)");
    q.bind(1, *id).bind(2, viewer);
    if (!q.step()) return unexpected(RpcError::not_found("This book isn't available."));
    work.emplace_back("id", q.text(0));
    work.emplace_back("title", q.text(1));
    work.emplace_back("authorName", q.text(2));
    work.emplace_back("authorId", q.text(3));
    work.emplace_back("authorIsVerifiedPublisher", q.flag(4));
    work.emplace_back("coverUrl", q.is_null(5) ? Value(nullptr) : Value(q.text(5)));
    work.emplace_back("description", q.is_null(6) ? Value(nullptr) : Value(q.text(6)));
    work.emplace_back("language", q.text(7));
    work.emplace_back("createdAt", DateTime{q.int64(8)});
    work.emplace_back("updatedAt", DateTime{q.int64(9)});
  }

  Array genre_list;
  {
    auto q = context.db.query("SELECT genre FROM work_genres WHERE work_id = ? ORDER BY position");
    q.bind(1, *id);
    while (q.step()) genre_list.emplace_back(q.text(0));
  }

  Array chapters;
  bool has_text = false;
  bool has_audio = false;
  {
    auto q = context.db.query(
        "SELECT id, title, kind, word_count, duration_seconds, published_at FROM chapters"
        " WHERE work_id = ? ORDER BY position");
    q.bind(1, *id);
    while (q.step()) {
      const std::string kind = q.text(2);
      Object chapter;
      chapter.emplace_back("id", q.text(0));
      chapter.emplace_back("title", q.text(1));
      chapter.emplace_back("kind", kind);
      if (kind == "audio") {
        has_audio = true;
        if (!q.is_null(4)) chapter.emplace_back("durationSeconds", q.int64(4));
      } else {
        has_text = true;
        chapter.emplace_back("wordCount", q.int64(3));
      }
      chapter.emplace_back("publishedAt", DateTime{q.int64(5)});
      chapters.emplace_back(std::move(chapter));
    }
  }

  Value rating_summary;
  {
    auto q = context.db.query("SELECT COUNT(*), AVG(rating) FROM reviews WHERE work_id = ?");
    q.bind(1, *id);
    q.step();
    const double average = q.is_null(1) ? 0.0 : std::round(q.real(1) * 100.0) / 100.0;
    rating_summary = Value::record({{"count", q.int64(0)}, {"average", average}});
  }

  Value my_progress;
  if (viewer) {
    auto q = context.db.query(
        "SELECT status, chapter_id, updated_at FROM library_entries"
        " WHERE user_id = ? AND work_id = ?");
    q.bind(1, *viewer).bind(2, *id);
    if (q.step()) {
      my_progress = Value::record({
          {"status", q.text(0)},
          {"chapterId", q.is_null(1) ? Value(nullptr) : Value(q.text(1))},
          {"updatedAt", DateTime{q.int64(2)}},
      });
    }
  }

  const char* format = has_text && has_audio ? "both" : has_audio ? "audiobook" : "ebook";
  // Members in the order readers of the record expect to find them.
  Object out;
  out.reserve(work.size() + 9);
  for (std::size_t i = 0; i < 7; ++i) out.push_back(std::move(work[i]));
  out.emplace_back("format", format);
  out.emplace_back("hasText", has_text);
  out.emplace_back("hasAudio", has_audio);
  out.emplace_back("genre", genre_list.empty() ? Value(rpc::Undefined{}) : genre_list.front());
  out.emplace_back("genres", std::move(genre_list));
  out.emplace_back("language", std::move(work[7].second));
  out.emplace_back("chapters", std::move(chapters));
  out.emplace_back("ratingSummary", std::move(rating_summary));
  if (!my_progress.is_undefined()) out.emplace_back("myProgress", std::move(my_progress));
  out.emplace_back("createdAt", std::move(work[8].second));
  out.emplace_back("updatedAt", std::move(work[9].second));
  return Value(std::move(out));
}

ProcedureResult get_chapter(RequestContext& context, const Value& input) {
  auto record = rpc::input_record(input);
  if (!record) return unexpected(std::move(record).error());
  auto id = rpc::required_text(**record, "id");
  if (!id) return unexpected(std::move(id).error());
  const auto viewer = caller_id(context);
  db::ReadTransaction reading(context.db);  // one snapshot for the record's parts

  Object chapter;
  std::string work_id;
  std::string kind;
  std::optional<std::string> content;
  {
    auto q = context.db.query(
        "SELECT c.id, c.work_id, w.title, c.title, c.kind, c.content, c.word_count,"
        " c.is_front_matter, c.audio_url, c.duration_seconds, c.published_at"
        " FROM chapters c JOIN works w ON w.id = c.work_id"
        " WHERE c.id = ? AND (w.status = 'published' OR w.author_id = ?)");
    q.bind(1, *id).bind(2, viewer);
    if (!q.step()) return unexpected(RpcError::not_found("This chapter isn't available."));
    work_id = q.text(1);
    kind = q.text(4);
    content = q.optional_text(5);
    chapter.emplace_back("id", q.text(0));
    chapter.emplace_back("workId", work_id);
    chapter.emplace_back("workTitle", q.text(2));
    chapter.emplace_back("title", q.text(3));
    chapter.emplace_back("kind", kind);
    chapter.emplace_back("content", Value(nullptr));  // filled below
    chapter.emplace_back("wordCount", q.int64(6));
    chapter.emplace_back("isFrontMatter", q.flag(7));
    if (kind == "audio") {
      chapter.emplace_back("audioUrl", q.is_null(8) ? Value(nullptr) : Value(q.text(8)));
      chapter.emplace_back("durationSeconds", q.is_null(9) ? Value(nullptr) : Value(q.int64(9)));
    }
    chapter.emplace_back("publishedAt", DateTime{q.int64(10)});
  }
  if (content) {
    auto document = rpc::Json::parse(*content, nullptr, false);
    if (document.is_discarded()) {
      throw std::runtime_error("chapter " + *id + " holds a document that is not JSON");
    }
    chapter[5].second = rpc::from_plain_json(document);
  }

  Array preceding;
  std::int64_t position = -1;
  std::int64_t total = 0;
  Value prev_id(nullptr);
  Value next_id(nullptr);
  Value next_title(nullptr);
  {
    auto q = context.db.query(
        "SELECT id, title, word_count FROM chapters WHERE work_id = ? ORDER BY position");
    q.bind(1, work_id);
    std::optional<std::string> previous;
    while (q.step()) {
      std::string this_id = q.text(0);
      if (position < 0) {
        if (this_id == *id) {
          position = total;
          if (previous) prev_id = *previous;
        } else {
          preceding.emplace_back(q.int64(2));
        }
      } else if (total == position + 1) {
        next_id = this_id;
        next_title = q.text(1);
      }
      previous = std::move(this_id);
      ++total;
    }
  }
  chapter.emplace_back("precedingWordCounts", std::move(preceding));
  chapter.emplace_back("position", position);
  chapter.emplace_back("totalChapters", total);
  chapter.emplace_back("prevChapterId", std::move(prev_id));
  chapter.emplace_back("nextChapterId", std::move(next_id));
  chapter.emplace_back("nextChapterTitle", std::move(next_title));

  if (viewer) {
    auto q = context.db.query(
        "SELECT position FROM chapter_progress WHERE user_id = ? AND chapter_id = ?");
    q.bind(1, *viewer).bind(2, *id);
    if (q.step()) chapter.emplace_back("resumePosition", q.real(0));
  }
  return Value(std::move(chapter));
}

}  // namespace

void register_catalog(rpc::Registry& registry) {
  registry.add("catalog", "genres", genres);
  registry.add("catalog", "getWork", get_work);
  registry.add("catalog", "getChapter", get_chapter);
}

}  // namespace vantoro::procedures
