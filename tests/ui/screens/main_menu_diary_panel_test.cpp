// The diary panel's table markup: one row per run in the diary's order, texts escaped, and a
// single row saying so when there is no run. The panel's behaviour in the menu (sorting, tabs,
// the wheel) is in main_menu_test.cpp, over the game's document.

#include "ui/screens/main_menu_diary_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MainMenuDiaryRows, RowsAreMarkupWithEscapedTexts) {
  EXPECT_EQ(MainMenuDiaryPanel::DiaryRows({}),
            "<tr><td colspan=\"6\" class=\"diary-empty\">No entries recorded yet</td></tr>");
  DiaryEntry won;
  won.grade = "A";
  won.score = 1200;
  won.runType = "SUNDREL";
  won.time = "02 min 05 sec";
  won.date = "2026-12-10";
  won.completed = true;
  DiaryEntry lost = won;
  lost.grade = "<b>";
  lost.runType = "a&b";
  lost.completed = false;
  EXPECT_EQ(MainMenuDiaryPanel::DiaryRows({won, lost}),
            "<tr class=\"diary-row\" data-entry-index=\"0\">"
            "<td class=\"diary-cell\" data-grade=\"A\">A</td>"
            "<td class=\"diary-cell\">1200</td><td class=\"diary-cell\">SUNDREL</td>"
            "<td class=\"diary-cell\">02 min 05 sec</td><td class=\"diary-cell\">2026-12-10</td>"
            "<td class=\"diary-cell diary-completed-yes\" style=\"color: #11daf5ff; "
            "font-weight: bold;\" title=\"Run completion status\">YES</td></tr>"
            "<tr class=\"diary-row\" data-entry-index=\"1\">"
            "<td class=\"diary-cell\" data-grade=\"&lt;b&gt;\">&lt;b&gt;</td>"
            "<td class=\"diary-cell\">1200</td><td class=\"diary-cell\">a&amp;b</td>"
            "<td class=\"diary-cell\">02 min 05 sec</td><td class=\"diary-cell\">2026-12-10</td>"
            "<td class=\"diary-cell diary-completed-no\" style=\"color: #ff69b4; "
            "font-weight: bold;\" title=\"Run completion status\">NO</td></tr>");
}

// A diary of tens of thousands of runs shows its first kMaxTableRows in the diary's order, then
// a row saying how many of how many; a diary that fits shows every run and no such row.
TEST(MainMenuDiaryRows, ALargeDiaryShowsItsFirstRowsAndSaysHowManyOfHowMany) {
  constexpr std::size_t kMax = MainMenuDiaryPanel::kMaxTableRows;
  struct Case {
    std::size_t runs;
    std::size_t rows;
    const char* more;  // the last row, or null when every run is shown
  };
  const Case cases[] = {
      {kMax - 1, kMax - 1, nullptr},
      {kMax, kMax, nullptr},
      {kMax + 1, kMax, "Showing 500 of 501 runs"},
      {28000, kMax, "Showing 500 of 28000 runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    std::vector<DiaryEntry> entries(c.runs);
    for (std::size_t i = 0; i < c.runs; ++i) entries[i].score = static_cast<std::int32_t>(i);
    const std::string rows = MainMenuDiaryPanel::DiaryRows(entries);
    std::size_t count = 0;
    for (std::size_t at = rows.find("<tr class=\"diary-row\""); at != std::string::npos;
         at = rows.find("<tr class=\"diary-row\"", at + 1))
      ++count;
    EXPECT_EQ(count, c.rows);
    // The rows kept are the first ones, in order.
    const std::string last = "data-entry-index=\"" + std::to_string(c.rows - 1) + "\">" +
                             "<td class=\"diary-cell\" data-grade=\"\"></td>" +
                             "<td class=\"diary-cell\">" + std::to_string(c.rows - 1) + "</td>";
    EXPECT_NE(rows.find(last), std::string::npos);
    if (c.more != nullptr) {
      EXPECT_TRUE(rows.ends_with(std::string("</tr><tr><td colspan=\"6\" class=\"diary-more\">") +
                                 c.more + "</td></tr>"));
    }
    EXPECT_EQ(rows.find("diary-more") != std::string::npos, c.more != nullptr);
  }
}

}  // namespace
