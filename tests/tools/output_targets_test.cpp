// Where an output option may send its bytes: one row per kind of target, with
// the exit code and what is there afterwards. Run through
// `replay --seed 1 --trace`, whose trace and summary a plain run into a new
// file gives.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "lab_run.hpp"
#include "tools/lab/output_file.hpp"

namespace stackgep::lab::testing {
namespace {

namespace fs = std::filesystem;

// Changing a file's owner takes this privilege, so the ownership checks run only for effective
// user 0. character_device also asks it before letting the tool loose on the system's own devices.
bool running_as_superuser() {
  return ::geteuid() == 0;
}

// The trace is the bytes of the file the tool wrote, and the summary is the standard output of the
// same run, so a row can expect either of them on another stream.
struct reference_replay {
  std::string trace;
  std::string summary;
};

// Seed 1 traced into a new file: what every target that takes the trace receives.
const reference_replay& reference() {
  // A function-local static runs the tool once, at the first call, and each later call returns the
  // same strings. Both are copied out while the lambda's folder is still in scope.
  static const reference_replay replay = [] {
    const scratch_folder folder;
    const lab_run run = run_tool({"replay", "--seed", "1", "--trace", folder.file("t.csv")});
    return reference_replay{read_file(folder.file("t.csv")), run.output};
  }();
  return replay;
}

// The inner block closes the stream before the mode is set, so the text can be written even when
// the file ends up as 0444. The chmod is needed because the umask narrows the mode a new file is
// created with: 0660 asked for under umask 022 would give 0640.
void write_file(const std::string& path, const std::string& text, mode_t mode = 0644) {
  { std::ofstream(path, std::ios::binary) << text; }
  ::chmod(path.c_str(), mode);
}

// Because lstat does not follow links, a symbolic link is reported as itself. The struct starts
// zeroed, so a name that is not there gives mode 0, which passes for neither a FIFO nor a device.
// The word struct is needed since a function has the name stat too.
struct stat status_of(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

mode_t permissions_of(const std::string& path) {
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits: st_mode
  // 0100600 of a regular file becomes 0600.
  return status_of(path).st_mode & 07777;
}

mode_t current_umask() {
  // The mask can only be read by setting another, so it is 0 for a moment and then put back. It
  // belongs to the whole process: call this while no other thread creates files, as the checks do
  // after the reader has been joined.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// What a row sets up, for its check.
struct target_scene {
  // Declared first and so destroyed last, after the thread and all else that may use a file in it.
  scratch_folder folder;
  std::string skip;  // why the row cannot run here
  // Stays -1 in rows without a FIFO. Once the reader runs, release_reader closes it.
  int fifo = -1;
  // Atomic because the test's thread sets it while the reader's thread looks at it.
  std::atomic<bool> stop_reading{false};
  std::thread reader;
  // Appended to by the reader's thread alone. The test may look at it only after release_reader,
  // whose join makes the bytes complete and visible.
  std::string received;

  // Covers a test that leaves early, since destroying a std::thread that is still joinable ends
  // the process. After an earlier release_reader the thread is no longer joinable and this does
  // nothing.
  ~target_scene() { release_reader(); }

  // Reads the FIFO from a thread of its own while the tool writes it, until
  // the writer closes it, or nothing comes and the test stops waiting. Opened here, so the tool
  // finds a reader, and without waiting: whatever the tool does with the
  // name, the test goes on.
  void read_fifo_meanwhile(const std::string& path) {
    fifo = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    // A failure leaves this function only: no thread is started, release_reader then has nothing
    // to do, and the row still goes on to run the tool.
    ASSERT_GE(fifo, 0);
    reader = std::thread([this] {
      std::array<char, 1 << 16> buffer{};
      for (;;) {
        pollfd ready{fifo, POLLIN, 0};
        // Polling comes before reading because a read from a FIFO that no writer has opened yet
        // returns 0, which would look like the end. The 50 milliseconds bound how long a stop
        // request goes unseen. The flag is looked at only when nothing is ready, so bytes already
        // in the FIFO are taken first.
        if (::poll(&ready, 1, 50) <= 0) {
          if (stop_reading) {
            break;
          }
          continue;
        }
        const ssize_t got = ::read(fifo, buffer.data(), buffer.size());
        if (got == 0) {
          break;  // the writer closed it
        }
        // A negative result, such as an interrupted call or no data on this non-blocking
        // descriptor, is passed over and the loop polls again.
        if (got > 0) {
          received.append(buffer.data(), static_cast<std::size_t>(got));
        }
      }
    });
  }

  // The order matters: the flag lets a reader that no writer ever came to leave its loop, the join
  // waits for it, and only then is the descriptor it polls closed. May be called more than once.
  void release_reader() {
    if (reader.joinable()) {
      stop_reading = true;
      reader.join();
      ::close(fifo);
    }
  }

  // A character device in the folder with the numbers of /dev/null (minor 3)
  // or /dev/full (minor 7) where this user may make one; otherwise the
  // system's own, which only the superuser could replace.
  std::string character_device(const char* name, unsigned minor, const char* system_device) {
    const std::string path = folder.file(name);
    // Making a device node usually needs privilege, so for an ordinary user this fails and the
    // system's device is used.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
      // A node can be made and still not be usable, as on a file system mounted without devices,
      // so it is opened once as proof. If that fails the node is removed, because the checks take
      // a file of this name in the folder as the sign that it was the target.
      const int opened = ::open(path.c_str(), O_WRONLY);
      if (opened >= 0) {
        ::close(opened);
        return path;
      }
      ::unlink(path.c_str());
    }
    // The name returned below is then not used: the test sees the reason in skip and stops before
    // it runs the tool.
    if (running_as_superuser()) {
      skip = "no character device can be made and opened here";
    }
    return system_device;
  }
};

// The test calls prepare, runs the tool with the options it gave, and then calls check. Both are
// plain function pointers, so the lambdas in the table cannot capture, and whatever check needs
// from prepare has to be in the scene or found again by name.
struct target_case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Makes the row's files and gives the options after "replay --seed 1".
  std::vector<std::string> (*prepare)(target_scene&);
  // In these rows 0 means written, 2 refused beforehand and 3 failed while writing. With 2 the
  // test also demands empty standard output and a single error line.
  int exit_code;
  void (*check)(const target_scene&, const lab_run&);
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the bytes of the struct.
void PrintTo(const target_case& row, std::ostream* out) {
  *out << row.name;
}

const target_case target_cases[] = {
    {"new_regular_file",
     [](target_scene& scene) {
       return std::vector<std::string>{"--trace", scene.folder.file("t.csv")};
     },
     0,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_EQ(first_difference(reference().trace, read_file(scene.folder.file("t.csv"))), "");
       // A new file gets the ordinary mode: under umask 022 this is 0666 & ~022 = 0644. A private
       // mode left over from a temporary file would fail here.
       EXPECT_EQ(permissions_of(scene.folder.file("t.csv")), 0666 & ~current_umask());
       EXPECT_EQ(run.output, reference().summary);
       EXPECT_EQ(run.error, "");
     }},
    {"existing_file_keeps_mode_600_and_owner",
     [](target_scene& scene) {
       const std::string path = scene.folder.file("t.csv");
       write_file(path, "old\n", 0600);
       // The number only has to differ from the superuser's 0, so that a replacement file left
       // with the tool's own owner is noticed.
       if (running_as_superuser()) {
         EXPECT_EQ(::chown(path.c_str(), 4321, 4321), 0);
       }
       return std::vector<std::string>{"--trace", path};
     },
     0,
     [](const target_scene& scene, const lab_run&) {
       const std::string path = scene.folder.file("t.csv");
       // The whole file is compared, so the "old\n" it held must be gone: a trace replaces the
       // earlier content, whereas a report is appended.
       EXPECT_EQ(first_difference(reference().trace, read_file(path)), "");
       EXPECT_EQ(permissions_of(path), 0600u);
       if (running_as_superuser()) {
         EXPECT_EQ(status_of(path).st_uid, 4321u);
         EXPECT_EQ(status_of(path).st_gid, 4321u);
       }
     }},
    {"existing_file_keeps_mode_660_that_the_umask_would_narrow",
     [](target_scene& scene) {
       write_file(scene.folder.file("t.csv"), "old\n", 0660);
       return std::vector<std::string>{"--trace", scene.folder.file("t.csv")};
     },
     0,
     [](const target_scene& scene, const lab_run&) {
       EXPECT_EQ(first_difference(reference().trace, read_file(scene.folder.file("t.csv"))), "");
       // A file created anew under umask 022 would have 0640 here, so the tool has to carry the
       // old mode over.
       EXPECT_EQ(permissions_of(scene.folder.file("t.csv")), 0660u);
     }},
    {"read_only_file_is_refused_and_kept",
     [](target_scene& scene) {
       write_file(scene.folder.file("t.csv"), "old\n", 0444);
       return std::vector<std::string>{"--trace", scene.folder.file("t.csv")};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       // Content and mode are both checked, as a refusal may neither write to the file nor loosen
       // its mode.
       EXPECT_EQ(read_file(scene.folder.file("t.csv")), "old\n");
       EXPECT_EQ(permissions_of(scene.folder.file("t.csv")), 0444u);
       EXPECT_NE(run.error.find("the file is read-only"), std::string::npos) << run.error;
     }},
    {"chain_of_symbolic_links_stays_and_its_target_is_written",
     [](target_scene& scene) {
       write_file(scene.folder.file("real.csv"), "old\n");
       // Link texts are relative to the folder the link is in, so the chain is second, first,
       // real.csv.
       fs::create_symlink("real.csv", scene.folder.file("first"));
       fs::create_symlink("first", scene.folder.file("second"));
       return std::vector<std::string>{"--trace", scene.folder.file("second")};
     },
     0,
     [](const target_scene& scene, const lab_run&) {
       // read_symlink gives the link's own text and throws for anything that is no link, so a link
       // replaced by a regular file fails the row.
       EXPECT_EQ(fs::read_symlink(scene.folder.file("second")), "first");
       EXPECT_EQ(fs::read_symlink(scene.folder.file("first")), "real.csv");
       EXPECT_EQ(first_difference(reference().trace, read_file(scene.folder.file("real.csv"))), "");
     }},
    {"symbolic_link_to_a_file_not_made_yet",
     [](target_scene& scene) {
       // The link dangles at first: the tool has to create new.csv where it points and not put a
       // file in the link's place.
       fs::create_symlink("new.csv", scene.folder.file("link"));
       return std::vector<std::string>{"--trace", scene.folder.file("link")};
     },
     0,
     [](const target_scene& scene, const lab_run&) {
       EXPECT_EQ(fs::read_symlink(scene.folder.file("link")), "new.csv");
       EXPECT_EQ(first_difference(reference().trace, read_file(scene.folder.file("new.csv"))), "");
     }},
    {"hard_linked_file_is_replaced_under_its_name_and_told",
     [](target_scene& scene) {
       write_file(scene.folder.file("a.csv"), "old\n");
       fs::create_hard_link(scene.folder.file("a.csv"), scene.folder.file("b.csv"));
       return std::vector<std::string>{"--trace", scene.folder.file("a.csv")};
     },
     0,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_EQ(first_difference(reference().trace, read_file(scene.folder.file("a.csv"))), "");
       // Replacing a.csv gives that name a new file, while b.csv still names the old one with its
       // old text. The run succeeds, but the names have parted, which is why the error stream
       // mentions the links.
       EXPECT_EQ(read_file(scene.folder.file("b.csv")), "old\n");
       EXPECT_NE(run.error.find("has 2 hard links"), std::string::npos) << run.error;
     }},
    {"fifo_with_a_reader_is_written_and_stays",
     [](target_scene& scene) {
       const std::string path = scene.folder.file("pipe");
       EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
       // The reader has to be there before the tool starts: opening a FIFO for writing without one
       // waits, or fails if told not to wait.
       scene.read_fifo_meanwhile(path);
       return std::vector<std::string>{"--trace", path};
     },
     0,
     [](const target_scene& scene, const lab_run&) {
       EXPECT_EQ(first_difference(reference().trace, scene.received), "");
       EXPECT_TRUE(S_ISFIFO(status_of(scene.folder.file("pipe")).st_mode));
     }},
    {"dash_is_standard_output_and_the_summary_goes_aside",
     [](target_scene&) {
       return std::vector<std::string>{"--trace", "-"};
     },
     0,
     [](const target_scene& scene, const lab_run& run) {
       // The trace has standard output to itself, so its bytes can be piped on unmixed, and the
       // summary moves to the error stream.
       EXPECT_EQ(first_difference(reference().trace, run.output), "");
       EXPECT_EQ(run.error, reference().summary);
       // An empty folder shows that no file named "-" was made.
       EXPECT_EQ(scene.folder.listing(), std::vector<std::string>{});
     }},
    {"character_device_is_written_not_replaced",
     [](target_scene& scene) {
       return std::vector<std::string>{"--trace", scene.character_device("null", 3, "/dev/null")};
     },
     0,
     [](const target_scene& scene, const lab_run& run) {
       // character_device returned either its own node or the system's device. A node left in the
       // folder tells which, as an unusable one was removed.
       const std::string device =
           fs::exists(scene.folder.file("null")) ? scene.folder.file("null") : "/dev/null";
       // Had the tool renamed a finished file over the name, a regular file would be found here.
       EXPECT_TRUE(S_ISCHR(status_of(device).st_mode));
       EXPECT_EQ(run.output, reference().summary);
       EXPECT_EQ(run.error, "");
     }},
    {"full_device_is_an_input_output_failure",
     [](target_scene& scene) {
       return std::vector<std::string>{"--trace", scene.character_device("full", 7, "/dev/full")};
     },
     3,
     [](const target_scene& scene, const lab_run& run) {
       const std::string device =
           fs::exists(scene.folder.file("full")) ? scene.folder.file("full") : "/dev/full";
       EXPECT_TRUE(S_ISCHR(status_of(device).st_mode));
       // Every write to a full device fails with ENOSPC. The expected text takes its reason from
       // strerror, so it follows the C library's wording.
       EXPECT_EQ(run.error, "stackgep-lab: --trace: writing \"" + device +
                                "\" failed: " + std::strerror(ENOSPC) + "\n");
     }},
    {"folder_without_write_permission",
     [](target_scene& scene) {
       const std::string locked = scene.folder.file("locked");
       // With mode 0555 the folder can be listed and entered, but no file can be created in it.
       fs::create_directory(locked);
       ::chmod(locked.c_str(), 0555);
       return std::vector<std::string>{"--trace", locked + "/t.csv"};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_TRUE(fs::is_empty(scene.folder.file("locked")));
       EXPECT_NE(run.error.find("its folder is not writable"), std::string::npos) << run.error;
     }},
    {"missing_folder",
     [](target_scene& scene) {
       return std::vector<std::string>{"--trace", scene.folder.file("missing/t.csv")};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       // The tool must not create the missing folder on its own.
       EXPECT_EQ(scene.folder.listing(), std::vector<std::string>{});
       EXPECT_NE(run.error.find(std::strerror(ENOENT)), std::string::npos) << run.error;
     }},
    {"a_folder",
     [](target_scene& scene) {
       return std::vector<std::string>{"--trace", scene.folder.path().string()};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_EQ(scene.folder.listing(), std::vector<std::string>{});
       EXPECT_NE(run.error.find("it is a folder"), std::string::npos) << run.error;
     }},
    {"same_new_file_twice",
     [](target_scene&) {
       // The two names differ as text, and with no file behind them yet there is no inode to
       // compare, so the tool has to compare where they lead.
       return std::vector<std::string>{"--report", "h", "--trace", "./h"};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       // Neither output may have been created by the time the clash is found.
       EXPECT_EQ(scene.folder.listing(), std::vector<std::string>{});
       // The option given later is the one refused, and the message quotes both names as they were
       // typed.
       EXPECT_EQ(run.error,
                 "stackgep-lab: --trace: \"./h\" is the same file as --report \"h\"; give each "
                 "output a file of its own\n");
     }},
    {"same_file_by_a_link_and_by_its_name",
     [](target_scene& scene) {
       write_file(scene.folder.file("h"), "old\n");
       fs::create_symlink("h", scene.folder.file("link"));
       return std::vector<std::string>{"--report", "link", "--trace", "h"};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_EQ(read_file(scene.folder.file("h")), "old\n");
       EXPECT_NE(run.error.find("is the same file as --report \"link\""), std::string::npos)
           << run.error;
     }},
    {"two_hard_links_of_one_file",
     [](target_scene& scene) {
       // Neither name is a link to the other and their paths differ; only the identity of the file
       // itself shows that they are one.
       write_file(scene.folder.file("a"), "old\n");
       fs::create_hard_link(scene.folder.file("a"), scene.folder.file("b"));
       return std::vector<std::string>{"--report", "a", "--trace", "b"};
     },
     2,
     [](const target_scene& scene, const lab_run& run) {
       EXPECT_EQ(read_file(scene.folder.file("a")), "old\n");
       EXPECT_NE(run.error.find("same file"), std::string::npos) << run.error;
     }},
    {"standard_output_twice",
     [](target_scene&) {
       return std::vector<std::string>{"--report", "-", "--trace", "-"};
     },
     2,
     [](const target_scene&, const lab_run& run) {
       EXPECT_NE(run.error.find("--trace: standard output is taken by --report already"),
                 std::string::npos)
           << run.error;
     }},
};

class output_target : public ::testing::TestWithParam<target_case> {};

TEST_P(output_target, receives_the_output_as_its_row_says) {
  const target_case& row = GetParam();
  // Makes sure that the reference run is done before the row sets anything up, not halfway through
  // its check.
  reference();
  target_scene scene;
  std::vector<std::string> arguments{"replay", "--seed", "1"};
  // Has to come before the look at skip, since character_device sets it while the row is prepared.
  const std::vector<std::string> options = row.prepare(scene);
  if (!scene.skip.empty()) {
    // Returns from the test body; the scene's destructor still tidies up.
    GTEST_SKIP() << scene.skip;
  }
  arguments.insert(arguments.end(), options.begin(), options.end());
  const lab_run run = run_tool(arguments);
  // The tool has ended, so the reader gets the rest and stops. Without this, check would read the
  // received bytes while the thread may still be appending.
  scene.release_reader();
  // Not fatal, so that the row's own check still tells what became of the target after a wrong
  // exit code.
  EXPECT_EQ(run.exit_code, row.exit_code) << run.error;
  if (row.exit_code == 2) {
    // Refused before any work, with one line.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(lines_of(run.error).size(), 1u) << run.error;
  }
  row.check(scene, run);
  // Holds for refused and failed rows too: no temporary file may outlive the run.
  for (const std::string& name : scene.folder.listing()) {
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "left behind: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(replay_trace, output_target, ::testing::ValuesIn(target_cases),
                         [](const ::testing::TestParamInfo<target_case>& info) {
                           // The full name then reads
                           // replay_trace/output_target.receives_the_output_as_its_row_says/ and
                           // the row's name, by which one row can be run alone.
                           return std::string(info.param.name);
                         });

// The report is appended to, as the program does, and also reaches its
// target through links, keeps its mode, or goes to standard output.
TEST(report_target, is_appended_to_wherever_the_name_leads) {
  const std::string recorded = read_file(golden_file("seed-3-answer-n", "report.txt"));
  // The recording is passed to check as an argument because a lambda that becomes a function
  // pointer cannot capture it.
  struct row {
    const char* name;
    std::vector<std::string> (*prepare)(const scratch_folder&);
    void (*check)(const scratch_folder&, const lab_run&, const std::string& recorded);
  };
  const row rows[] = {
      {"through a symbolic link",
       [](const scratch_folder& folder) {
         write_file(folder.file("report.txt"), "earlier\n");
         fs::create_symlink("report.txt", folder.file("link"));
         return std::vector<std::string>{"--report", "link"};
       },
       [](const scratch_folder& folder, const lab_run&, const std::string& recorded) {
         EXPECT_TRUE(fs::is_symlink(folder.file("link")));
         EXPECT_EQ(first_difference("earlier\n" + recorded, read_file(folder.file("report.txt"))),
                   "");
       }},
      {"an existing report of mode 600",
       [](const scratch_folder& folder) {
         write_file(folder.file("report.txt"), "earlier\n", 0600);
         return std::vector<std::string>{"--report", "report.txt"};
       },
       [](const scratch_folder& folder, const lab_run&, const std::string& recorded) {
         EXPECT_EQ(permissions_of(folder.file("report.txt")), 0600u);
         EXPECT_EQ(first_difference("earlier\n" + recorded, read_file(folder.file("report.txt"))),
                   "");
       }},
      {"standard output",
       [](const scratch_folder&) {
         return std::vector<std::string>{"--report", "-"};
       },
       [](const scratch_folder& folder, const lab_run& run, const std::string& recorded) {
         EXPECT_EQ(first_difference(recorded, run.output), "");
         EXPECT_NE(run.error.find("seed 3: quit at the solution question"), std::string::npos)
             << run.error;
         EXPECT_EQ(folder.listing(), std::vector<std::string>{});
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new folder for each row, since two of them use the name report.txt and count on its exact
    // earlier content.
    const scratch_folder folder;
    std::vector<std::string> arguments{"replay", "--seed", "3", "--answer", "n"};
    const std::vector<std::string> options = r.prepare(folder);
    arguments.insert(arguments.end(), options.begin(), options.end());
    const lab_run run = run_tool(arguments);
    // Quitting at the question gives 1, which is neither success nor a refused command line.
    EXPECT_EQ(run.exit_code, 1) << run.error;
    r.check(folder, run, recorded);
    for (const std::string& name : folder.listing()) {
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "left behind: " << name;
    }
  }
}

// A name for the very file or pipe standard output was sent to: written
// through standard output, never replaced by a new file; the summary aside.
TEST(standard_output_target, named_by_its_file_or_pipe_is_written_through_standard_output) {
  reference();
  const scratch_folder folder;
  // Standard output is sent to out.csv, so the first name reaches that file by its path and the
  // second through the open descriptor.
  for (const char* name : {"out.csv", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    const pid_t tool = start_tool({"replay", "--seed", "1", "--trace", name},
                                  folder.file("out.csv"), folder.file("error.txt"));
    EXPECT_EQ(exit_status(tool), 0);
    EXPECT_EQ(first_difference(reference().trace, read_file(folder.file("out.csv"))), "");
    EXPECT_EQ(read_file(folder.file("error.txt")), reference().summary);
  }

  // /dev/stdout leads to a pipe of no name.
  std::array<int, 2> pipe_ends{};
  // Close-on-exec keeps the tool from inheriting stray copies of both ends; a write end left open
  // somewhere would keep the end of the data from ever being seen.
  ASSERT_EQ(::pipe2(pipe_ends.data(), O_CLOEXEC), 0);
  const pid_t tool = start_tool({"replay", "--seed", "1", "--trace", "/dev/stdout"}, pipe_ends[1],
                                folder.file("error.txt"));
  ::close(pipe_ends[1]);
  std::string piped;
  std::array<char, 1 << 16> buffer{};
  // The pipe is emptied before the tool is waited for: a pipe holds a limited amount, so the tool
  // could block on a long trace and never exit. The loop ends because this process has closed its
  // own write end above.
  for (ssize_t got = 0; (got = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;) {
    piped.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  EXPECT_EQ(exit_status(tool), 0);
  EXPECT_EQ(first_difference(reference().trace, piped), "");
  EXPECT_EQ(read_file(folder.file("error.txt")), reference().summary);
}

TEST(output_file, appears_whole_on_commit_and_never_half) {
  const scratch_folder folder;
  const std::string target = folder.file("table.csv");
  std::ostringstream standard_output;
  {
    output_file file(resolve_output("--csv", target), standard_output);
    file.stream() << "a,b\n";
    EXPECT_FALSE(fs::exists(target)) << "visible before it is complete";
    file.commit();
  }
  EXPECT_EQ(read_file(target), "a,b\n");
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"table.csv"});

  {
    // Goes out of scope without a commit, so its bytes are dropped and the target keeps what the
    // first file put there.
    output_file abandoned(resolve_output("--csv", target), standard_output);
    abandoned.stream() << "half";
  }
  EXPECT_EQ(read_file(target), "a,b\n") << "an abandoned file replaced the old one";
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"table.csv"});

  // The folder goes away while the file is written: the rename fails, an
  // input/output failure.
  const fs::path gone = folder.path() / "gone";
  fs::create_directory(gone);
  // Opened while the folder still exists, so that commit is the step that fails. It lives to the
  // end of the test, so its destructor also runs with the folder gone.
  output_file orphan(resolve_output("--json", (gone / "x.json").string()), standard_output);
  orphan.stream() << "{}";
  fs::remove_all(gone);
  EXPECT_THROW(orphan.commit(), io_error);
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"table.csv"});
  // The stream was handed to each output_file, but stays empty because every target was a named
  // file.
  EXPECT_EQ(standard_output.str(), "");
}

}  // namespace
}  // namespace stackgep::lab::testing
