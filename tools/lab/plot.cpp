/*
 * Writes study and sweep results as SVG pictures of stacked charts, straight to the stream as they
 * are computed. Each writer first fixes its panels, because the picture's height and the scale of
 * each axis must be known before the first element is written. A panel then turns data values into
 * picture coordinates for everything drawn in it: frame, ticks, bands and curves. Later elements
 * cover earlier ones, so shading comes before curves and bars before their markers. Small helpers
 * format numbers, escape text and draw legend rows, and the writer closes the picture itself.
 */
#include "tools/lab/plot.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/scoring.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

// The panels end at 90 + 620 = 710, which leaves 50 at the right for labels centred on the last
// tick.
constexpr double picture_width = 760;
// Room for the rotated axis label at 22 and for the tick labels, which end 8 before the frame.
constexpr double panel_left = 90;
constexpr double panel_width = 620;
constexpr double panel_height = 190;
// A panel's frame and labels take its height and this much below it.
constexpr double panel_gap = 100;
// The title and, below it, the settings.
constexpr double title_height = 56;

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most
// `most` parts: 10 for the classic 100 generations, 5 for the fitness 0..30.
double tick_step(double span, int most) {
  // First the largest power of ten not above span / most, then the first factor that gives few
  // enough parts. For a span of 30 and at most 6 parts the power stays 1, the factors 1 and 2 give
  // 30 and 15 parts, and 5 gives 6. The power starts at 1, so no step is smaller than 1.
  double power = 1.0;
  while (power * 10.0 <= span / most) {
    power *= 10.0;
  }
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (span / (power * factor) <= most) {
      return power * factor;
    }
  }
  // The loop above ends with power * 10 beyond span / most, so its last factor normally fits
  // already; this covers what rounding could leave over.
  return power * 10.0;
}

constexpr const char* probability_colour = "#1f5fa8";
constexpr const char* general_colour = "#7b3fa0";
constexpr const char* effort_colour = "#b35900";
constexpr const char* best_colour = "#b03a2e";
constexpr const char* average_colour = "#2e7d32";
// Begins with a space because it is written directly behind the closing quote of another
// attribute.
constexpr const char* dashed = " stroke-dasharray=\"6 4\"";
// The colours of a sweep's points, taken in turn.
constexpr std::array<const char*, 8> point_colours = {"#1f5fa8", "#b03a2e", "#2e7d32", "#b35900",
                                                      "#7b3fa0", "#00838f", "#6d4c41", "#c2185b"};

// Two fixed decimals keep exponents out of the coordinates and make the text of equal positions
// equal.
std::string coordinate(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  return text.str();
}

// Twelve significant digits, without trailing zeros: 0.25 stays 0.25, and 1000000 is written in
// full where the stream's default of six digits would give 1e+06.
std::string tick_label(double value) {
  std::ostringstream text;
  text << std::setprecision(12) << value;
  return text.str();
}

// Text for the picture: the characters XML gives a meaning escaped.
std::string escaped(std::string_view text) {
  // Builds a new string in one pass, so the ampersand of an entity just written is not escaped a
  // second time.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Leaves the svg element open: the caller writes the closing tag after its last panel. Title and
// subtitle are escaped here and must come in unescaped.
void begin_picture(std::ostream& svg, double height, const std::string& title,
                   const std::string& subtitle) {
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << picture_width << "\" height=\""
      << height << "\" viewBox=\"0 0 " << picture_width << ' ' << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + panel_width / 2)
      << "\" y=\"26\" text-anchor=\"middle\" font-size=\"15\">" << escaped(title) << "</text>\n"
      << "  <text x=\"" << coordinate(panel_left + panel_width / 2)
      << "\" y=\"44\" text-anchor=\"middle\" font-size=\"11\">" << escaped(subtitle) << "</text>\n";
}

// One chart: a frame, ticks and labels on both axes, and what is drawn in it.
// The y axis is linear from 0, or logarithmic over whole decades.
struct panel {
  // The frame's upper edge in picture coordinates, which grow downwards. The panels are built as
  // aggregates, so the order of these fields is the order of the values in both writers.
  double top;
  double x_min;
  double x_max;
  double y_min;
  double y_max;
  double y_tick_step;  // for a logarithmic axis: a tick every decade
  bool logarithmic;
  std::string x_label;
  std::string y_label;

  // Needs x_max to differ from x_min. Values outside that range are not clipped and land outside
  // the frame.
  [[nodiscard]] double x_of(double x) const noexcept {
    return panel_left + (x - x_min) / (x_max - x_min) * panel_width;
  }
  // The share of the axis is taken from the bottom, since picture coordinates grow downwards: with
  // top 66, the value 0.25 on an axis 0..1 lies at 256 - 47.5 = 208.5. A logarithmic axis needs
  // values and limits above 0; on 10000..1000000 the value 100000 lies halfway up.
  [[nodiscard]] double y_of(double value) const noexcept {
    const double share = logarithmic ? (std::log10(value) - std::log10(y_min)) /
                                           (std::log10(y_max) - std::log10(y_min))
                                     : (value - y_min) / (y_max - y_min);
    return top + panel_height - share * panel_height;
  }
  [[nodiscard]] double bottom() const noexcept { return top + panel_height; }

  void draw_frame(std::ostream& svg) const {
    svg << "  <rect x=\"" << coordinate(panel_left) << "\" y=\"" << coordinate(top) << "\" width=\""
        << coordinate(panel_width) << "\" height=\"" << coordinate(panel_height)
        << "\" fill=\"none\" stroke=\"black\"/>\n";
    if (logarithmic) {
      // Every decade, and 2 and 5 times it.
      for (double decade = y_min; decade <= y_max * 1.0001; decade *= 10) {
        for (const double times : {1.0, 2.0, 5.0}) {
          // The small allowance keeps the tick at the top decade if the limit and the product
          // differ by rounding, while 2 and 5 times that decade are dropped. An axis 10000..100000
          // gets ticks at 10000, 20000, 50000 and 100000.
          if (decade * times <= y_max * 1.0001) {
            y_tick(svg, decade * times, tick_label(decade * times));
          }
        }
      }
    } else {
      // Rounded, not cut off, so a quotient just below a whole number loses no tick: 0..1 by 0.25
      // gives 4 steps and 5 ticks. Each value is computed from its number, so no error adds up.
      const int ticks = static_cast<int>(std::lround((y_max - y_min) / y_tick_step));
      for (int t = 0; t <= ticks; ++t) {
        const double value = y_min + t * y_tick_step;
        y_tick(svg, value, tick_label(value));
      }
    }
    svg << "  <text x=\"" << coordinate(panel_left + panel_width / 2) << "\" y=\""
        << coordinate(bottom() + 38) << "\" text-anchor=\"middle\">" << escaped(x_label)
        << "</text>\n";
    // The label is turned about its own anchor point, so it stays centred on the panel's height
    // and reads upwards.
    const double middle = top + panel_height / 2;
    svg << "  <text x=\"22\" y=\"" << coordinate(middle) << "\" text-anchor=\"middle\" "
        << "transform=\"rotate(-90 22 " << coordinate(middle) << ")\">" << escaped(y_label)
        << "</text>\n";
  }

  // The text's baseline is set 4 below the mark, which brings the digits level with it.
  void y_tick(std::ostream& svg, double value, const std::string& label) const {
    const double y = y_of(value);
    svg << "  <line x1=\"" << coordinate(panel_left - 5) << "\" y1=\"" << coordinate(y)
        << "\" x2=\"" << coordinate(panel_left) << "\" y2=\"" << coordinate(y)
        << "\" stroke=\"black\"/>\n"
        << "  <text x=\"" << coordinate(panel_left - 8) << "\" y=\"" << coordinate(y + 4)
        << "\" text-anchor=\"end\">" << escaped(label) << "</text>\n";
  }

  // Takes x in the axis's own units, so both generations and a sweep's settings can be marked with
  // it.
  void x_tick(std::ostream& svg, double x, const std::string& label) const {
    svg << "  <line x1=\"" << coordinate(x_of(x)) << "\" y1=\"" << coordinate(bottom())
        << "\" x2=\"" << coordinate(x_of(x)) << "\" y2=\"" << coordinate(bottom() + 5)
        << "\" stroke=\"black\"/>\n"
        << "  <text x=\"" << coordinate(x_of(x)) << "\" y=\"" << coordinate(bottom() + 18)
        << "\" text-anchor=\"middle\">" << escaped(label) << "</text>\n";
  }

  // Ticks at a round step along an axis of generations 0..x_max.
  void generation_ticks(std::ostream& svg) const {
    const double step = tick_step(x_max, 10);
    // Cut off rather than rounded, so no tick falls beyond the axis: 55 generations with a step of
    // 10 end at 50. The small addition saves the last tick when the quotient comes out just below
    // a whole number.
    const int ticks = static_cast<int>(std::floor(x_max / step + 1e-9));
    for (int t = 0; t <= ticks; ++t) {
      x_tick(svg, t * step, tick_label(t * step));
    }
  }

  // A value per generation as steps: generation i's value holds from i to
  // i + 1. Generations without a value (NaN) are left out.
  void draw_steps(std::ostream& svg, const generation_curve& values, const char* colour,
                  const char* dashes, const std::string& name) const {
    // Two points per generation; the rise to the next value is the line between one generation's
    // end and the next one's start. The last step ends at the number of values, so an axis of as
    // many generations is filled exactly.
    draw_polyline(svg, values, colour, dashes, name, [this, &svg](int g, double value) {
      svg << coordinate(x_of(g)) << ',' << coordinate(y_of(value)) << ' '
          << coordinate(x_of(g + 1)) << ',' << coordinate(y_of(value));
    });
  }

  // A value per generation joined by straight lines, at the middle of each
  // generation's step; NaN left out.
  void draw_line(std::ostream& svg, const generation_curve& values, const char* colour,
                 const char* dashes, const std::string& name) const {
    draw_polyline(svg, values, colour, dashes, name, [this, &svg](int g, double value) {
      svg << coordinate(x_of(g + 0.5)) << ',' << coordinate(y_of(value));
    });
  }

  // One polyline of a curve: `points(g, value)` writes the points of
  // generation g, for every generation with a value.
  template <typename Points>
  void draw_polyline(std::ostream& svg, const generation_curve& values, const char* colour,
                     const char* dashes, const std::string& name, Points points) const {
    // `name` is written into the attribute as it is, so it must hold no character that XML gives a
    // meaning. `dashes` is either empty or a whole attribute with its leading space.
    svg << "  <polyline class=\"" << name << "\" fill=\"none\" stroke=\"" << colour
        << "\" stroke-width=\"2\"" << dashes << " points=\"";
    // Set only after a generation was written, so missing values at the start leave no stray
    // space.
    const char* separator = "";
    for (int g = 0; g < static_cast<int>(values.size()); ++g) {
      const double value = values[static_cast<std::size_t>(g)];
      // A skipped generation does not split the polyline: the values on either side of it are
      // joined directly.
      if (!std::isnan(value)) {
        svg << separator;
        points(g, value);
        separator = " ";
      }
    }
    svg << "\"/>\n";
  }

  // The area between two step curves, shaded.
  void draw_step_band(std::ostream& svg, const generation_curve& low, const generation_curve& high,
                      const char* colour, double opacity, const std::string& name) const {
    // The outline runs along the upper curve from left to right and back along the lower one, and
    // the polygon closes itself. Unlike the polylines it does not skip NaN, so both curves need a
    // number for every generation, and `low` at least as many values as `high`.
    svg << "  <polygon class=\"" << name << "\" fill=\"" << colour << "\" fill-opacity=\""
        << opacity << "\" stroke=\"none\" points=\"";
    const int generations = static_cast<int>(high.size());
    for (int g = 0; g < generations; ++g) {
      const double y = y_of(high[static_cast<std::size_t>(g)]);
      svg << (g == 0 ? "" : " ") << coordinate(x_of(g)) << ',' << coordinate(y) << ' '
          << coordinate(x_of(g + 1)) << ',' << coordinate(y);
    }
    // Backwards, and with each step's right end first; in forward order the outline would cross
    // itself.
    for (int g = generations - 1; g >= 0; --g) {
      const double y = y_of(low[static_cast<std::size_t>(g)]);
      svg << ' ' << coordinate(x_of(g + 1)) << ',' << coordinate(y) << ' ' << coordinate(x_of(g))
          << ',' << coordinate(y);
    }
    svg << "\"/>\n";
  }
};

// `y` is the text's baseline; the sample line lies 4 above it, at about the middle of the letters.
void legend_line(std::ostream& svg, double x, double y, const char* colour, const char* dashes,
                 const std::string& text) {
  svg << "  <line x1=\"" << coordinate(x) << "\" y1=\"" << coordinate(y - 4) << "\" x2=\""
      << coordinate(x + 30) << "\" y2=\"" << coordinate(y - 4) << "\" stroke=\"" << colour
      << "\" stroke-width=\"2\"" << dashes << "/>\n"
      << "  <text x=\"" << coordinate(x + 36) << "\" y=\"" << coordinate(y) << "\">"
      << escaped(text) << "</text>\n";
}

// The counterpart for shaded areas: the box stands on the text's baseline and is as wide as the
// sample lines, so the texts of both kinds line up.
void legend_box(std::ostream& svg, double x, double y, const char* colour, double opacity,
                const std::string& text) {
  svg << "  <rect x=\"" << coordinate(x) << "\" y=\"" << coordinate(y - 10)
      << "\" width=\"30\" height=\"10\" fill=\"" << colour << "\" fill-opacity=\"" << opacity
      << "\"/>\n"
      << "  <text x=\"" << coordinate(x + 36) << "\" y=\"" << coordinate(y) << "\">"
      << escaped(text) << "</text>\n";
}

// I(M, i, z) by generation: population size x (i + 1) x R(z), NaN where no
// number of runs is enough.
generation_curve effort_curve(const study_result& result) {
  generation_curve effort(result.success_probability.size());
  for (int g = 0; g < static_cast<int>(effort.size()); ++g) {
    const auto runs =
        runs_required(result.success_probability[static_cast<std::size_t>(g)], effort_confidence);
    // NaN rather than 0, because this curve goes onto a logarithmic axis, which has no place for
    // 0, and both the scaling and the drawing leave NaN out.
    effort[static_cast<std::size_t>(g)] =
        runs ? static_cast<double>(evaluations_until(g, *runs, result.setup.population))
             : std::numeric_limits<double>::quiet_NaN();
  }
  return effort;
}

// Whole decades around the values that are numbers; 1..10 when there are none.
std::pair<double, double> decades_around(const generation_curve& values) {
  // 0 stands for no value found yet, which cannot be confused with a value since only those above
  // 0 are taken.
  double low = 0.0;
  double high = 0.0;
  for (const double value : values) {
    if (!std::isnan(value) && value > 0) {
      low = low == 0.0 ? value : std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (high == 0.0) {
    return {1.0, 10.0};
  }
  // Values from 20000 to 3500000 give the axis 10000..10000000.
  const double from = std::pow(10.0, std::floor(std::log10(low)));
  double to = std::pow(10.0, std::ceil(std::log10(high)));
  // When all values are the same power of ten, such as 1000, both limits come out equal; one
  // decade more keeps the axis from having no length, by which `y_of` would divide.
  if (to <= from) {
    to = from * 10;
  }
  return {from, to};
}

std::string with_thousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right, so an inserted comma does not move the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Three digits or fewer get none.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

}  // namespace

// Draws three panels over the same axis of generations, one below the other: success probability,
// computational effort and fitness.
void write_study_plot(const study_result& result, std::ostream& svg) {
  // The panels start at 66, 356 and 646, each 190 high with 100 below it, which makes the picture
  // 936 high.
  const double first_top = title_height + 10;
  const auto generations = static_cast<double>(result.setup.generations);
  const panel probability{first_top,
                          0,
                          generations,
                          0,
                          1.0,
                          0.25,
                          false,
                          "generation",
                          "P(i), cumulative probability of success"};
  // The scale comes from the same curve that is drawn later, so each of its numbers above 0 lies
  // within the frame.
  const auto [effort_low, effort_high] = decades_around(effort_curve(result));
  const panel effort{first_top + panel_height + panel_gap,
                     0,
                     generations,
                     effort_low,
                     effort_high,
                     10,
                     true,
                     "generation i",
                     "I(M, i, z), chromosome evaluations"};
  // The fitness axis reaches the most a chromosome can score: every case
  // solved.
  const auto most_fitness =
      static_cast<double>(classic::solved_case_points * result.setup.case_count);
  const panel fitness{first_top + 2 * (panel_height + panel_gap),
                      0,
                      generations,
                      0,
                      most_fitness,
                      tick_step(most_fitness, 6),
                      false,
                      "generation",
                      "fitness"};
  // The gap below the last panel holds its axis labels and its legend.
  const double height = fitness.bottom() + panel_gap;

  begin_picture(svg, height,
                "stackgep-lab study: " + result.seeds.description() + ", " +
                    std::to_string(result.runs) + " runs",
                "settings: " + settings_summary(result.setup) + " (" +
                    std::string(evaluation_name(result.mode)) + " evaluation)");

  probability.draw_frame(svg);
  probability.generation_ticks(svg);
  // Both bands come before both curves, so the shading does not tint the lines.
  probability.draw_step_band(svg, result.success_low, result.success_high, probability_colour, 0.2,
                             "success_interval");
  probability.draw_step_band(svg, result.general_success_low, result.general_success_high,
                             general_colour, 0.12, "general_success_interval");
  probability.draw_steps(svg, result.success_probability, probability_colour, "",
                         "success_probability");
  // Dashed and drawn second: where the two probabilities are equal, the solid curve still shows
  // through the gaps.
  probability.draw_steps(svg, result.general_success_probability, general_colour, dashed,
                         "general_success_probability");
  // 62 below the frame clears the tick labels at 18 and the axis label at 38.
  const double probability_legend = probability.bottom() + 62;
  legend_line(svg, panel_left, probability_legend, probability_colour, "", "P(i)");
  legend_line(svg, panel_left + 90, probability_legend, general_colour, dashed,
              "P(i) of runs whose first perfect chromosome is general");
  legend_box(svg, panel_left, probability_legend + 18, probability_colour, 0.2,
             "95% Wilson interval of each (shaded)");

  effort.draw_frame(svg);
  effort.generation_ticks(svg);
  const generation_curve efforts = effort_curve(result);
  effort.draw_steps(svg, efforts, effort_colour, "", "effort");
  const double effort_legend = effort.bottom() + 62;
  // The ring goes to the middle of the generation's step, since `draw_steps` holds the value from
  // that generation to the next.
  if (result.effort) {
    const double x = effort.x_of(result.effort->generation + 0.5);
    const double y = effort.y_of(static_cast<double>(result.effort->evaluations));
    svg << "  <circle class=\"minimum_effort\" cx=\"" << coordinate(x) << "\" cy=\""
        << coordinate(y) << "\" r=\"5\" fill=\"none\" stroke=\"black\" stroke-width=\"2\"/>\n";
    legend_line(svg, panel_left, effort_legend, effort_colour, "",
                "I(M, i, z) with M = " + std::to_string(result.setup.population) +
                    ", z = 0.99; minimum " + with_thousands(result.effort->evaluations) +
                    " at generation " + std::to_string(result.effort->generation) + " (" +
                    std::to_string(result.effort->runs) + " runs)");
  } else {
    // Takes the place of both the ring and the legend, in the middle of the frame.
    svg << "  <text x=\"" << coordinate(panel_left + panel_width / 2) << "\" y=\""
        << coordinate(effort.top + panel_height / 2)
        << "\" text-anchor=\"middle\">no run succeeded: no number of runs is enough</text>\n";
  }

  fitness.draw_frame(svg);
  fitness.generation_ticks(svg);
  // Means over runs are joined by straight lines instead of steps; the points sit at half
  // generations, in line with the middle of the steps in the panels above.
  fitness.draw_line(svg, result.mean_best_fitness, best_colour, "", "mean_best_fitness");
  fitness.draw_line(svg, result.mean_average_fitness, average_colour, dashed,
                    "mean_average_fitness");
  const double fitness_legend = fitness.bottom() + 62;
  legend_line(svg, panel_left, fitness_legend, best_colour, "", "mean best fitness");
  legend_line(svg, panel_left + 200, fitness_legend, average_colour, dashed,
              "mean average fitness");
  svg << "</svg>\n";
}

// Draws the success of each point of a sweep in an upper panel and the success curves of all
// points in a lower one. Needs at least one result, as the axis limits are read from the first and
// last positions, and the results must be in the order of the plan's points.
void write_sweep_plot(const study_plan& plan, std::span<const study_result> results,
                      std::ostream& svg) {
  const auto points = static_cast<int>(results.size());
  // One varied setting of whole numbers is drawn to scale; anything else as
  // points side by side.
  bool to_scale = plan.varied.size() == 1 && points > 1;
  std::vector<double> xs;
  std::vector<std::string> labels;
  for (int p = 0; p < points; ++p) {
    std::string label;
    for (const std::string& value : plan.varied_values(p)) {
      label += (label.empty() ? "" : " ") + value;
    }
    // One unsuitable label settles it for the whole sweep. Digits alone rule out signs, fractions
    // and several values joined by spaces; fewer than 16 of them fit a double exactly.
    to_scale = to_scale && !label.empty() &&
               label.find_first_not_of("0123456789") == std::string::npos && label.size() < 16;
    if (to_scale) {
      xs.push_back(std::stod(label));
    }
    labels.push_back(label.empty() ? "point " + std::to_string(p) : label);
  }
  if (!to_scale) {
    // Labels before the unsuitable one may already have left positions here; they are dropped so
    // that every point gets its number as position.
    xs.clear();
    for (int p = 0; p < points; ++p) {
      xs.push_back(p);
    }
  }
  const auto [x_low, x_high] = std::minmax_element(xs.begin(), xs.end());
  // The margin keeps markers off the frame: settings from 50 to 200 get 9 on each side, so the
  // axis runs 41..209. A single point at 0 gets 0.06 on each side, which also keeps the axis from
  // having no length.
  const double margin = std::max(1.0, (*x_high - *x_low)) * 0.06;
  std::string x_label;
  for (const std::string& name : plan.varied) {
    x_label += (x_label.empty() ? "" : ", ") + name;
  }
  if (x_label.empty()) {
    x_label = "point";
  }
  // The longest run sets the axis; curves of points with fewer generations end before the right
  // edge. Starting at 1 keeps the axis from being empty.
  double generations = 1;
  for (const study_result& result : results) {
    generations = std::max(generations, static_cast<double>(result.setup.generations));
  }
  const double first_top = title_height + 10;
  const panel probability{first_top,
                          *x_low - margin,
                          *x_high + margin,
                          0,
                          1.0,
                          0.25,
                          false,
                          x_label,
                          "success probability per run"};
  const panel curves{
      first_top + panel_height + panel_gap,     0, generations, 0, 1.0, 0.25, false, "generation",
      "P(i), cumulative probability of success"};
  // Three legend entries share a row, and a begun row counts in full: 7 points need 3 rows, which
  // makes the picture 546 + 50 + 54 + 20 = 670 high.
  const double legend_rows = std::ceil(points / 3.0);
  const double height = curves.bottom() + 50 + legend_rows * 18 + 20;
  begin_picture(svg, height,
                "stackgep-lab sweep of " + x_label + ": " + std::to_string(points) +
                    " settings x " + plan.seeds.description(),
                "settings at every point: " + shared_settings(results) + " (" +
                    std::string(evaluation_name(plan.evaluation)) + " evaluation)");

  probability.draw_frame(svg);
  for (int p = 0; p < points; ++p) {
    probability.x_tick(svg, xs[static_cast<std::size_t>(p)], labels[static_cast<std::size_t>(p)]);
  }
  // Each point: its success probability and, as a bar, its 95% interval; the
  // general-success probability beside it, hollow.
  for (int p = 0; p < points; ++p) {
    const study_result& result = results[static_cast<std::size_t>(p)];
    const double x = probability.x_of(xs[static_cast<std::size_t>(p)]);
    // A point without runs is drawn at 0 instead of dividing by zero.
    const double share = result.runs > 0 ? static_cast<double>(result.successful_runs) /
                                               static_cast<double>(result.runs)
                                         : 0.0;
    const double general = result.runs > 0 ? static_cast<double>(result.general_runs) /
                                                 static_cast<double>(result.runs)
                                           : 0.0;
    // `at` is already a picture coordinate, whereas the interval's limits are still probabilities
    // and go through `y_of`.
    const auto bar = [&](double at, const proportion_interval& interval, const char* colour,
                         const char* name) {
      svg << "  <g class=\"" << name << "\">"
          << "<line x1=\"" << coordinate(at) << "\" y1=\""
          << coordinate(probability.y_of(interval.low)) << "\" x2=\"" << coordinate(at)
          << "\" y2=\"" << coordinate(probability.y_of(interval.high)) << "\" stroke=\"" << colour
          << "\" stroke-width=\"2\"/>";
      // A short cross stroke at each limit; when both limits are equal, the strokes still show
      // where the interval is.
      for (const double end : {interval.low, interval.high}) {
        svg << "<line x1=\"" << coordinate(at - 5) << "\" y1=\""
            << coordinate(probability.y_of(end)) << "\" x2=\"" << coordinate(at + 5) << "\" y2=\""
            << coordinate(probability.y_of(end)) << "\" stroke=\"" << colour
            << "\" stroke-width=\"2\"/>";
      }
      svg << "</g>\n";
    };
    // The two measures stand 4 to the left and right of the point's true position, so their bars
    // do not lie on one another. Each marker follows its bar, and the white filling of the hollow
    // one hides the bar behind it.
    bar(x - 4, result.success_interval, probability_colour, "success_interval");
    svg << "  <circle class=\"success_probability\" cx=\"" << coordinate(x - 4) << "\" cy=\""
        << coordinate(probability.y_of(share)) << "\" r=\"4\" fill=\"" << probability_colour
        << "\"/>\n";
    bar(x + 4, result.general_interval, general_colour, "general_success_interval");
    svg << "  <circle class=\"general_success_probability\" cx=\"" << coordinate(x + 4)
        << "\" cy=\"" << coordinate(probability.y_of(general)) << "\" r=\"4\" fill=\"white\" "
        << "stroke=\"" << general_colour << "\" stroke-width=\"2\"/>\n";
  }
  const double probability_legend = probability.bottom() + 62;
  // Written out here because the legend helpers draw lines and boxes, while these samples repeat
  // the markers.
  svg << "  <circle cx=\"" << coordinate(panel_left + 15) << "\" cy=\""
      << coordinate(probability_legend - 4) << "\" r=\"4\" fill=\"" << probability_colour
      << "\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + 36) << "\" y=\""
      << coordinate(probability_legend) << "\">success probability</text>\n"
      << "  <circle cx=\"" << coordinate(panel_left + 215) << "\" cy=\""
      << coordinate(probability_legend - 4) << "\" r=\"4\" fill=\"white\" stroke=\""
      << general_colour << "\" stroke-width=\"2\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + 236) << "\" y=\""
      << coordinate(probability_legend)
      << "\">general-success probability; bars: 95% Wilson intervals</text>\n";

  curves.draw_frame(svg);
  curves.generation_ticks(svg);
  for (int p = 0; p < points; ++p) {
    // The eight colours repeat, and each full turn switches between solid and dashed: points 0 to
    // 7 are solid, 8 to 15 dashed in the same colours, and from 16 on the pairs repeat.
    const char* colour = point_colours[static_cast<std::size_t>(p) % point_colours.size()];
    const char* dashes = (p / static_cast<int>(point_colours.size())) % 2 == 1 ? dashed : "";
    // The point's number in the class name tells the curves of the picture apart.
    curves.draw_steps(svg, results[static_cast<std::size_t>(p)].success_probability, colour, dashes,
                      "success_probability_" + std::to_string(p));
    const std::string label = plan.point_label(p);
    // Filled row by row: point 4 goes to the second column of the second row, 210 to the right and
    // 18 down. The height computed above counts on these same three columns and this row distance,
    // so they must change together.
    legend_line(svg, panel_left + (p % 3) * 210, curves.bottom() + 62 + (p / 3) * 18, colour,
                dashes, label.empty() ? "point " + std::to_string(p) : label);
  }
  svg << "</svg>\n";
}

}  // namespace stackgep::lab
