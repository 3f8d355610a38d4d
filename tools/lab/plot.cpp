#include "tools/lab/plot.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/scoring.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

constexpr double picture_width = 760;
constexpr double picture_height = 620;
constexpr double panel_left = 80;
constexpr double panel_width = 640;
constexpr double panel_height = 190;

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most
// `most` parts: 10 for the classic 100 generations, 5 for the fitness 0..30.
double tick_step(double span, int most) {
  double power = 1.0;
  while (power * 10.0 <= span / most) {
    power *= 10.0;
  }
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (span / (power * factor) <= most) {
      return power * factor;
    }
  }
  return power * 10.0;
}

// Text that can stand between SVG tags.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
  }
  return out;
}

std::string coordinate(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  return text.str();
}

std::string tick_label(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// One chart: a frame, ticks and labels on both axes, and the given curves.
struct panel {
  double top;
  double y_max;
  double y_tick_step;
  const char* y_label;
  double x_axis_end;  // the number of generations: the axis runs 0..it
  double x_tick_step;

  [[nodiscard]] double x_of(double generation) const noexcept {
    return panel_left + generation / x_axis_end * panel_width;
  }
  [[nodiscard]] double y_of(double value) const noexcept {
    return top + panel_height - value / y_max * panel_height;
  }

  void draw_axes(std::ostream& svg) const {
    const double bottom = top + panel_height;
    svg << "  <rect x=\"" << coordinate(panel_left) << "\" y=\"" << coordinate(top) << "\" width=\""
        << coordinate(panel_width) << "\" height=\"" << coordinate(panel_height)
        << "\" fill=\"none\" stroke=\"black\"/>\n";
    const int x_ticks = static_cast<int>(std::floor(x_axis_end / x_tick_step + 1e-9));
    for (int t = 0; t <= x_ticks; ++t) {
      const double g = t * x_tick_step;
      const double x = x_of(g);
      svg << "  <line x1=\"" << coordinate(x) << "\" y1=\"" << coordinate(bottom) << "\" x2=\""
          << coordinate(x) << "\" y2=\"" << coordinate(bottom + 5) << "\" stroke=\"black\"/>\n";
      svg << "  <text x=\"" << coordinate(x) << "\" y=\"" << coordinate(bottom + 18)
          << "\" text-anchor=\"middle\">" << tick_label(g) << "</text>\n";
    }
    const int y_ticks = static_cast<int>(std::floor(y_max / y_tick_step + 1e-9));
    for (int t = 0; t <= y_ticks; ++t) {
      const double value = t * y_tick_step;
      const double y = y_of(value);
      svg << "  <line x1=\"" << coordinate(panel_left - 5) << "\" y1=\"" << coordinate(y)
          << "\" x2=\"" << coordinate(panel_left) << "\" y2=\"" << coordinate(y)
          << "\" stroke=\"black\"/>\n";
      svg << "  <text x=\"" << coordinate(panel_left - 8) << "\" y=\"" << coordinate(y + 4)
          << "\" text-anchor=\"end\">" << tick_label(value) << "</text>\n";
    }
    svg << "  <text x=\"" << coordinate(panel_left + panel_width / 2) << "\" y=\""
        << coordinate(bottom + 38) << "\" text-anchor=\"middle\">generation</text>\n";
    const double middle = top + panel_height / 2;
    svg << "  <text x=\"20\" y=\"" << coordinate(middle) << "\" text-anchor=\"middle\" "
        << "transform=\"rotate(-90 20 " << coordinate(middle) << ")\">" << y_label << "</text>\n";
  }

  // Generations without a value (no run reached them) are left out.
  void draw_curve(std::ostream& svg, const generation_curve& values, const char* colour,
                  const char* dashes, const char* name) const {
    svg << "  <polyline class=\"" << name << "\" fill=\"none\" stroke=\"" << colour
        << "\" stroke-width=\"2\"" << dashes << " points=\"";
    const char* separator = "";
    for (int g = 0; g < static_cast<int>(values.size()); ++g) {
      const double value = values[static_cast<std::size_t>(g)];
      if (!std::isnan(value)) {
        svg << separator << coordinate(x_of(g)) << ',' << coordinate(y_of(value));
        separator = " ";
      }
    }
    svg << "\"/>\n";
  }

  // The area between two curves, shaded.
  void draw_band(std::ostream& svg, const generation_curve& low, const generation_curve& high,
                 const char* colour, const char* name) const {
    svg << "  <polygon class=\"" << name << "\" fill=\"" << colour
        << "\" fill-opacity=\"0.2\" stroke=\"none\" points=\"";
    const int generations = static_cast<int>(high.size());
    for (int g = 0; g < generations; ++g) {
      svg << (g == 0 ? "" : " ") << coordinate(x_of(g)) << ','
          << coordinate(y_of(high[static_cast<std::size_t>(g)]));
    }
    for (int g = generations - 1; g >= 0; --g) {
      svg << ' ' << coordinate(x_of(g)) << ','
          << coordinate(y_of(low[static_cast<std::size_t>(g)]));
    }
    svg << "\"/>\n";
  }
};

void legend_entry(std::ostream& svg, double x, double y, const char* colour, const char* dashes,
                  const char* text) {
  svg << "  <line x1=\"" << coordinate(x) << "\" y1=\"" << coordinate(y - 4) << "\" x2=\""
      << coordinate(x + 30) << "\" y2=\"" << coordinate(y - 4) << "\" stroke=\"" << colour
      << "\" stroke-width=\"2\"" << dashes << "/>\n"
      << "  <text x=\"" << coordinate(x + 36) << "\" y=\"" << coordinate(y) << "\">" << text
      << "</text>\n";
}

}  // namespace

void write_study_plot(const study_result& result, std::ostream& svg) {
  const auto generations = static_cast<double>(result.setup.generations);
  const double x_step = tick_step(generations, 10);
  // The fitness axis reaches the most a chromosome can score: every case
  // solved.
  const double most_fitness =
      static_cast<double>(classic::solved_case_points * result.setup.case_count);
  const panel probability{50,          1.0,   0.25, "P(i), cumulative probability of success",
                          generations, x_step};
  const panel fitness{340,       most_fitness, tick_step(most_fitness, 6),
                      "fitness", generations,  x_step};

  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << picture_width << "\" height=\""
      << picture_height << "\" viewBox=\"0 0 " << picture_width << ' ' << picture_height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + panel_width / 2)
      << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">stackgep-lab study: clock seeds "
      << result.seeds.first << "-" << result.seeds.last << ", " << result.runs << " runs</text>\n"
      << "  <text x=\"" << coordinate(panel_left + panel_width / 2)
      << "\" y=\"40\" text-anchor=\"middle\" font-size=\"11\">settings: "
      << escaped(settings_summary(result.setup)) << " (" << evaluation_name(result.mode)
      << " evaluation)</text>\n";

  probability.draw_axes(svg);
  probability.draw_band(svg, result.general_success_low, result.general_success_high, "#7b3fa0",
                        "general_success_interval");
  probability.draw_curve(svg, result.success_probability, "#1f5fa8", "", "success_probability");
  probability.draw_curve(svg, result.general_success_probability, "#7b3fa0",
                         " stroke-dasharray=\"6 4\"", "general_success_probability");
  const double probability_legend_y = probability.top + panel_height + 62;
  legend_entry(svg, panel_left, probability_legend_y, "#1f5fa8", "", "P(i)");
  legend_entry(
      svg, panel_left + 120, probability_legend_y, "#7b3fa0", " stroke-dasharray=\"6 4\"",
      "P(i) of runs whose first perfect chromosome is general (shaded: 95% Wilson interval)");

  fitness.draw_axes(svg);
  fitness.draw_curve(svg, result.mean_best_fitness, "#b03a2e", "", "mean_best_fitness");
  fitness.draw_curve(svg, result.mean_average_fitness, "#2e7d32", " stroke-dasharray=\"6 4\"",
                     "mean_average_fitness");
  const double legend_y = fitness.top + panel_height + 62;
  svg << "  <line x1=\"" << coordinate(panel_left) << "\" y1=\"" << coordinate(legend_y - 4)
      << "\" x2=\"" << coordinate(panel_left + 30) << "\" y2=\"" << coordinate(legend_y - 4)
      << "\" stroke=\"#b03a2e\" stroke-width=\"2\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + 36) << "\" y=\"" << coordinate(legend_y)
      << "\">mean best fitness</text>\n"
      << "  <line x1=\"" << coordinate(panel_left + 200) << "\" y1=\"" << coordinate(legend_y - 4)
      << "\" x2=\"" << coordinate(panel_left + 230) << "\" y2=\"" << coordinate(legend_y - 4)
      << "\" stroke=\"#2e7d32\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n"
      << "  <text x=\"" << coordinate(panel_left + 236) << "\" y=\"" << coordinate(legend_y)
      << "\">mean average fitness</text>\n"
      << "</svg>\n";
}

}  // namespace stackgep::lab
