#pragma once
// One localization document: the languages it names and, per key, one text per language.
// The document format (assets/localization/README.md has the full description):
//
//   # a comment line
//   KEY,English,Korean,Japanese
//   NOTICE,Notice,알림,お知らせ
//   EARNED_CHIP,"You earned {0} chips!",칩 {0}개를 받았습니다!,チップを{0}枚獲得しました！
//
// UTF-8, comma-separated; a field may be quoted ("..." with "" for a quote) to hold commas.
// In a text, \n is a line break, \t a tab and \\ a backslash. Every row has exactly one
// text per language and none is empty: a missing translation is a fault of the file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct LocalizationTable {
    struct Row {
        std::string key;
        std::vector<std::string> texts; // one per language, in the header's order
    };
    std::vector<std::string> languages;
    std::vector<Row> rows;

    // Parses `text`; on a fault returns nullopt and sets `error` to "<name>:<line>: <what>".
    static std::optional<LocalizationTable> Parse(std::string_view name, std::string_view text,
                                                  std::string& error);
};

} // namespace eng
