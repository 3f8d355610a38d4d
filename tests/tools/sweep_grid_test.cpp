// The grid of a sweep: --vary read with its setting's separator, the product
// of the lists or the lists paired, and the mistakes named.
#include "tools/lab/sweep_grid.hpp"

#include <gtest/gtest.h>

#include "tools/lab/arguments.hpp"

namespace stackgep::lab {
namespace {

// Two settings of whole numbers and one list.
setting_kind kind_of(std::string_view name) {
  // The first flag says that the setting exists, the second that its values are lists. A
  // stand-alone lookup like this keeps the grid tests free of the real settings.
  if (name == "population" || name == "head") {
    return {true, false};
  }
  // Any other name gets false twice, which is how "colour" further down comes to be refused.
  return {name == "is_lengths", name == "is_lengths"};
}

using point = std::vector<std::pair<std::string, std::string>>;

TEST(sweep_grid, the_points_are_the_product_of_the_lists_or_the_lists_paired) {
  const std::vector<varied_setting> varied = {parse_vary("population=10,20", kind_of),
                                              parse_vary("head=3,4,5", kind_of)};
  const std::vector<point> product = grid_points(varied, false);
  // 2 x 3 points. The setting named last changes fastest, so point i has population i / 3 and head
  // i % 3: point 3 is the second population with the first head.
  ASSERT_EQ(product.size(), 6u);
  EXPECT_EQ(product[0], (point{{"population", "10"}, {"head", "3"}}));
  EXPECT_EQ(product[1], (point{{"population", "10"}, {"head", "4"}}));
  EXPECT_EQ(product[3], (point{{"population", "20"}, {"head", "3"}}));
  EXPECT_EQ(product[5], (point{{"population", "20"}, {"head", "5"}}));

  // Commas belong to the values of a list setting, so these are separated by slashes: "1,2,3", "2"
  // and "1,1" are three values and pair up with the three populations.
  const std::vector<varied_setting> paired = {parse_vary("population=10,20,30", kind_of),
                                              parse_vary("is_lengths=1,2,3/2/1,1", kind_of)};
  const std::vector<point> zipped = grid_points(paired, true);
  ASSERT_EQ(zipped.size(), 3u);
  EXPECT_EQ(zipped[0], (point{{"population", "10"}, {"is_lengths", "1,2,3"}}));
  EXPECT_EQ(zipped[2], (point{{"population", "30"}, {"is_lengths", "1,1"}}));

  // Paired lists may repeat a value, as long as no point comes twice.
  const std::vector<point> repeated =
      grid_points({parse_vary("population=10,10", kind_of), parse_vary("head=3,4", kind_of)}, true);
  // Population 10 comes twice, but with another head each time. As a product the same list would
  // be refused.
  EXPECT_EQ(repeated[1], (point{{"population", "10"}, {"head", "4"}}));

  // With nothing varied there is still one point, the empty one, so that such a sweep has a single
  // run of the settings as they are.
  EXPECT_EQ(grid_points({}, false), std::vector<point>{point{}});
}

TEST(sweep_grid, a_mistake_in_the_grid_is_named) {
  struct row {
    std::vector<std::string> vary;
    bool zip;
    const char* message;
  };
  // Each message needs to be only a part of the real one. The rows before the repeated pair under
  // --zip concern one argument at a time; the last three need the settings seen together.
  const row rows[] = {
      {{"population"}, false, "--vary: expected NAME=V1,V2,..."},
      {{"=10"}, false, "--vary: expected NAME=V1,V2,..."},
      {{"colour=1,2"}, false, "--vary: \"colour\" is not a setting"},
      {{"population=10,,20"}, false, "--vary: an empty value in \"population=10,,20\""},
      {{"population=10,"}, false, "--vary: an empty value"},
      {{"is_lengths=1,2//3"}, false, "the lists of a list setting are separated by /"},
      {{"population=10,20,10"}, false, "--vary: population=\"10\" is given twice"},
      {{"population=10,10", "head=3,3"},
       true,
       "--zip: the point population=\"10\" head=\"3\" is given twice"},
      {{"population=10", "population=20"}, false, "--vary: population is varied twice"},
      {{"population=10,20", "head=3"}, true, "--zip: head has 1 values and population 2"},
  };
  for (const row& r : rows) {
    // Reading the arguments and building the grid are both inside, as a mistake may be noticed in
    // either step.
    try {
      std::vector<varied_setting> varied;
      for (const std::string& v : r.vary) {
        varied.push_back(parse_vary(v, kind_of));
      }
      (void)grid_points(varied, r.zip);
      // Reached only if nothing was thrown. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << r.message << ": taken";
    } catch (const usage_error& error) {
      EXPECT_NE(std::string(error.what()).find(r.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace stackgep::lab
