// The recent rows: a gene found has the row remembered last for its key,
// every other gene is listed, in gene order, and every path finds the same.
#include "evaluation/outcome_table/recent_rows.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace stackgep {
namespace {

// A key as genes have them: the low five bits, the length, are never 0.
gene_key gene_like_key(std::mt19937_64& rng) {
  return rng() << 5 | (1 + rng() % 19);
}

struct found_rows {
  std::vector<gene_outcome_row*> rows;
  std::vector<int> missed;
};

found_rows find_all(const recent_rows& table, const std::vector<gene_key>& keys) {
  found_rows found{std::vector<gene_outcome_row*>(keys.size()), std::vector<int>(keys.size())};
  const int missed = table.find(keys, found.rows.data(), found.missed.data());
  found.missed.resize(static_cast<std::size_t>(missed));
  return found;
}

TEST(recent_rows, a_gene_found_has_its_last_row_and_every_other_is_listed_on_every_path) {
  std::mt19937_64 rng(41);
  std::vector<gene_outcome_row> rows(64);
  // Populations whose gene totals leave every remainder after groups of four.
  for (const int gene_total : {1, 2, 3, 4, 7, 90, 401}) {
    SCOPED_TRACE(gene_total);
    std::vector<recent_rows> tables;
    for (const vector_path path : processor_paths()) {
      tables.emplace_back(gene_total, path);
    }
    std::map<gene_key, gene_outcome_row*> last_row;
    std::vector<gene_key> remembered;
    for (int pass = 0; pass < 20; ++pass) {
      // Genes of keys remembered before (some of them twice in one pass) and
      // of keys new to the table.
      std::vector<gene_key> keys(static_cast<std::size_t>(gene_total));
      for (gene_key& key : keys) {
        key = !remembered.empty() && rng() % 4 != 0 ? remembered[rng() % remembered.size()]
                                                    : gene_like_key(rng);
      }
      const found_rows expected = find_all(tables.front(), keys);
      int next_missed = 0;
      for (int g = 0; g < gene_total; ++g) {
        const gene_key key = keys[static_cast<std::size_t>(g)];
        const bool missed = next_missed < static_cast<int>(expected.missed.size()) &&
                            expected.missed[static_cast<std::size_t>(next_missed)] == g;
        next_missed += missed ? 1 : 0;
        if (!missed) {
          ASSERT_TRUE(last_row.count(key) != 0) << "a key never remembered is found, gene " << g;
          ASSERT_EQ(expected.rows[static_cast<std::size_t>(g)], last_row[key]) << "gene " << g;
        }
      }
      ASSERT_EQ(next_missed, static_cast<int>(expected.missed.size()))
          << "the list holds every gene missed once, in gene order";
      for (std::size_t t = 1; t < tables.size(); ++t) {
        const found_rows found = find_all(tables[t], keys);
        ASSERT_EQ(found.missed, expected.missed) << vector_path_name(processor_paths()[t]);
        for (int g = 0; g < gene_total; ++g) {
          if (last_row.count(keys[static_cast<std::size_t>(g)]) != 0) {
            ASSERT_EQ(found.rows[static_cast<std::size_t>(g)],
                      expected.rows[static_cast<std::size_t>(g)])
                << vector_path_name(processor_paths()[t]) << ", gene " << g;
          }
        }
      }
      // The missed genes are remembered with a row each, as scoring does;
      // now and then a key found is given another row.
      for (const int g : expected.missed) {
        const gene_key key = keys[static_cast<std::size_t>(g)];
        gene_outcome_row* row = &rows[rng() % rows.size()];
        for (recent_rows& table : tables) {
          table.remember(key, row);
        }
        last_row[key] = row;
        remembered.push_back(key);
      }
      const gene_key moved = keys[rng() % keys.size()];
      for (recent_rows& table : tables) {
        table.remember(moved, &rows[0]);
      }
      last_row[moved] = &rows[0];
      const found_rows after = find_all(tables.back(), {moved});
      ASSERT_TRUE(after.missed.empty()) << "the key remembered last is found";
      ASSERT_EQ(after.rows[0], &rows[0]);
    }
    // Emptied, the table finds no gene.
    for (recent_rows& table : tables) {
      table.clear();
      EXPECT_EQ(find_all(table, remembered).missed.size(), remembered.size());
    }
  }
}

}  // namespace
}  // namespace stackgep
