#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantoro::seed {

struct SampleUser {
  std::string_view id;
  std::string_view name;
  std::string_view email;
  std::string_view username;
  std::string_view account_type;  // reader or writer
  bool verified_publisher;
  std::string_view bio;
};

struct SampleChapter {
  std::string title;
  std::string markup;  // authoring markup, see markup_to_document
  bool front_matter = false;
};

struct SampleWork {
  std::string_view id;
  std::string_view title;
  std::string_view author_id;
  std::string_view language;  // BCP 47 tag
  std::string_view description;
  std::vector<std::string_view> genres;
  std::vector<SampleChapter> chapters;
  int published_day;  // days after the catalogue's first day
  bool draft = false;
};

struct SampleReview {
  std::string_view work_id;
  std::string_view user_id;
  int rating;
  std::string_view text;
  int day;
};

struct SampleLibraryEntry {
  std::string_view user_id;
  std::string_view work_id;
  std::string_view status;
  int chapter_index;        // -1: none
  double chapter_position;  // where the reader left that chapter; < 0: not recorded
  int day;
};

std::vector<SampleUser> sample_users();
std::vector<std::string_view> sample_genres();
std::vector<SampleWork> sample_works();
std::vector<SampleReview> sample_reviews();
std::vector<SampleLibraryEntry> sample_library();

// The long chapter: a season of a lighthouse keeper's daily log, for reader benchmarks.
std::string keepers_log_markup(int days);

// The catalogue's first day (2025-01-06T09:00:00Z) in milliseconds since the epoch.
inline constexpr std::int64_t kCatalogueStartMs = 1736154000000;

}  // namespace vantoro::seed
