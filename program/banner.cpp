#include "program/banner.hpp"

#include <string>

#include "settings/classic.hpp"

namespace stackgep {

void write_banner(std::ostream& report) {
  auto line = [&report](const std::string& text) { report << text << '\n' << std::flush; };
  line("Number of runs: " + std::to_string(run_count));
  line("Number of generations: " + std::to_string(generation_count));
  line("Population size: " + std::to_string(population_size));
  line("Maximum fitness: " + std::to_string(max_fitness));
  line("");
  line("Function and terminal set: ");
  line("C- move to stack, R- remove from stack, N- not, '='- equal, A- do until true");
  line("u- current stack, t- top correct block, p- next needed block");
  line("");
}

}  // namespace stackgep
