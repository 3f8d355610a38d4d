// The class rows: a class held is found with the row held last for it, and
// each set keeps the four classes held in it last.
#include "evaluation/outcome_table/class_rows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace stackgep {
namespace {

// Six keys as genes have them (length field 1 to 19) that lie in one set.
std::vector<gene_key> classes_of_one_set(const class_rows& table) {
  std::vector<gene_key> classes{gene_key{1} << 5 | 7};
  for (gene_key k = 2; classes.size() < 6; ++k) {
    const gene_key key = k << 5 | (1 + k % 19);
    if (table.set_of(key) == table.set_of(classes.front())) {
      classes.push_back(key);
    }
  }
  return classes;
}

TEST(class_rows, a_set_keeps_the_four_classes_held_in_it_last) {
  std::array<gene_outcome_row, 8> rows{};
  // The smallest table and the largest.
  for (const int gene_total : {1, 400}) {
    SCOPED_TRACE(gene_total);
    class_rows table(gene_total);
    const std::vector<gene_key> classes = classes_of_one_set(table);
    for (const gene_key key : classes) {
      EXPECT_EQ(table.row_of(key), nullptr);
    }
    for (int c = 0; c < 4; ++c) {
      table.hold(classes[static_cast<std::size_t>(c)], &rows[static_cast<std::size_t>(c)]);
    }
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(table.row_of(classes[static_cast<std::size_t>(c)]),
                &rows[static_cast<std::size_t>(c)])
          << c;
    }
    // Held again with another row, class 0 keeps one entry, now first, so
    // that the next new class takes the place of class 1, held longest ago.
    table.hold(classes[0], &rows[6]);
    table.hold(classes[4], &rows[4]);
    EXPECT_EQ(table.row_of(classes[0]), &rows[6]);
    EXPECT_EQ(table.row_of(classes[1]), nullptr);
    EXPECT_EQ(table.row_of(classes[2]), &rows[2]);
    EXPECT_EQ(table.row_of(classes[3]), &rows[3]);
    EXPECT_EQ(table.row_of(classes[4]), &rows[4]);
    // A class in the middle of its set, held again, leaves no copy behind:
    // the class held longest ago stays until one more new class comes.
    table.hold(classes[3], &rows[7]);
    EXPECT_EQ(table.row_of(classes[2]), &rows[2]);
    table.hold(classes[5], &rows[5]);
    EXPECT_EQ(table.row_of(classes[2]), nullptr);
    EXPECT_EQ(table.row_of(classes[3]), &rows[7]);
    EXPECT_EQ(table.row_of(classes[0]), &rows[6]);
    EXPECT_EQ(table.row_of(classes[4]), &rows[4]);
    EXPECT_EQ(table.row_of(classes[5]), &rows[5]);
    table.clear();
    for (const gene_key key : classes) {
      EXPECT_EQ(table.row_of(key), nullptr);
    }
  }
}

}  // namespace
}  // namespace stackgep
