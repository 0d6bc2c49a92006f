// SPDX-License-Identifier: GPL-2.0-or-later
// System calls of the forwarding pass, counted: the built program runs
// "hauler C" over generated trees of 100, 1,000 and 10,000 stations of one
// kind, traced with ptrace(2) (children too), and every system call it
// enters is counted. A station's cost is what a tree of n stations costs
// over a tree of none, divided by n; it must not grow with n.
//
// Two kinds of station, each with a profile (catalogue every 7 days,
// asked for today, so none is due) and an upload directory:
//   quiet: nothing to send, no queue;
//   busy:  3 files to upload and a queue of 4 jobs (a download, a send of
//          a file that exists, a read and a command).
//
// hauler_pass_syscalls [--program PATH] [--sizes N,N,...] [--detail KIND N]
//   --program  the hauler to run (default: "hauler" beside this program)
//   --detail   also list every system call by name for N stations of KIND,
//              per station, against the tree of none
// Exit code 0 when every run passed, 1 when one failed.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace {

using hauler::testing::TempTree;

std::string Call(long i) {
  std::string n = std::to_string(i);
  n.insert(0, 5 - n.size(), '0');
  return "ST" + n;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

std::string Profile(const std::string& call) {
  return Lines({"KX",
                "C:\\UPLOAD\\" + call,
                "PA3XYZ",
                "JA",
                "\\INCOMING\\",
                "NEE",
                "-",
                "7",
                "C:\\KX\\CAPTURE",
                "3",
                "NEE",
                "-",
                "-",
                "-",
                "-",
                "-",
                call + ">",
                "NEE",
                "0",
                "-",
                std::string(8, '\xCD'),
                "\\FILES\\"});
}

// Today as the day file keeps it: the catalogue was asked for today.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d\xFF", tm.tm_mday, tm.tm_mon + 1);
  return buf;
}

void Generate(const TempTree& t, const std::string& program, bool busy,
              long n) {
  for (const char* d : {"C/KX/CAPTURE", "C/REM", "C/HAULER", "C/SEND"})
    t.mkdir(d);
  std::filesystem::copy_file(program, t.host("C/HAULER/HAULER.EXE"));
  t.write("C/KX/AT.KX",
          Lines({"# operator", "07:30:*!!C:\\TOOLS\\BACKUP.BAT"}));
  const std::string today = Lines({Today()});
  for (long i = 0; i < n; ++i) {
    const std::string call = Call(i);
    t.write("C/HAULER/" + call + ".KXM", Profile(call));
    t.write("C/HAULER/" + call + ".DAY", today);
    t.mkdir("C/UPLOAD/" + call);
    if (!busy) continue;
    t.write("C/UPLOAD/" + call + "/REPORT.TXT", std::string(300, 'x'));
    t.write("C/UPLOAD/" + call + "/qsl.txt", std::string(200, 'y'));
    t.write("C/UPLOAD/" + call + "/LOG.ZIP", std::string(400, 'w'));
    t.write("C/SEND/" + call + ".TXT", std::string(100, 'z'));
    t.write("C/HAULER/" + call + ".EFC",
            Lines({"B\\FILES\\F" + call + ".ZIP|1234",
                   "CC:\\SEND\\" + call + ".TXT|\\INCOMING\\|N",
                   "A" + std::to_string(100 + i) + "|2000", "DDIR|"}));
  }
}

struct Count {
  bool ok = false;
  long total = 0;
  std::map<long, long> byNumber;
};

// Runs argv in dir with env, every system call of it and its children
// counted at its entry.
Count Traced(const std::string& dir, const std::vector<std::string>& argv,
             const std::vector<std::string>& env) {
  Count c;
  const pid_t child = fork();
  if (child < 0) return c;
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return c;
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEFORK |
             PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC);
  ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
  std::set<pid_t> live = {child};
  int exitCode = -1;
  while (!live.empty()) {
    const pid_t w = waitpid(-1, &status, __WALL);
    if (w < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (w == child) exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      live.erase(w);
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    live.insert(w);  // a new child reports first with a stop
    const int sig = WSTOPSIG(status);
    int deliver = 0;
    if (sig == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, w, sizeof info, &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY) {
        ++c.total;
        ++c.byNumber[long(info.entry.nr)];
      }
    } else if (status >> 16 == 0 && sig != SIGSTOP && sig != SIGTRAP) {
      deliver = sig;
    }
    ptrace(PTRACE_SYSCALL, w, nullptr,
           reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  c.ok = exitCode == 0;
  return c;
}

Count RunPass(const std::string& program, bool busy, long n) {
  TempTree t;
  Generate(t, program, busy, n);
  const std::string root = t.root().string();
  return Traced(root, {t.host("C/HAULER/HAULER.EXE"), "C"},
                {"PATH=/usr/bin:/bin", "HAULER_DRIVE_C=" + root + "/C",
                 "KXDIR=C:\\KX", "REMDIR=C:\\REM", "HAULERDIR=C:\\HAULER",
                 "HAULER_CONSOLE=headless", "HOME=" + root});
}

const char* Name(long nr) {
  static const std::map<long, const char*> names = {
#define N(x) {SYS_##x, #x}
      N(read),
      N(write),
      N(open),
      N(openat),
      N(close),
      N(stat),
      N(fstat),
      N(lstat),
      N(newfstatat),
      N(statx),
      N(lseek),
      N(pread64),
      N(pwrite64),
      N(fsync),
      N(fdatasync),
      N(rename),
      N(renameat),
      N(renameat2),
      N(unlink),
      N(unlinkat),
      N(mkdir),
      N(getdents64),
      N(ioctl),
      N(fcntl),
      N(flock),
      N(ftruncate),
      N(access),
      N(faccessat),
      N(faccessat2),
      N(getcwd),
      N(chdir),
      N(mmap),
      N(munmap),
      N(mprotect),
      N(brk),
      N(readlink),
      N(readlinkat),
      N(inotify_init1),
      N(inotify_add_watch),
      N(inotify_rm_watch),
      N(poll),
      N(ppoll),
      N(clock_gettime),
      N(getpid),
      N(getuid),
      N(geteuid),
      N(getrandom),
      N(rt_sigaction),
      N(rt_sigprocmask),
      N(exit_group),
      N(execve),
      N(arch_prctl),
      N(set_tid_address),
      N(set_robust_list),
      N(rseq),
      N(prlimit64),
      N(futex),
      N(sysinfo),
      N(uname),
      N(utimensat),
      N(fchmod),
      N(chmod),
      N(link),
      N(linkat),
      N(symlink),
      N(dup),
      N(dup2),
      N(dup3),
      N(pipe2),
      N(wait4),
      N(clone),
      N(clone3),
      N(vfork),
      N(sync_file_range),
      N(fadvise64),
#undef N
  };
  auto it = names.find(nr);
  return it == names.end() ? nullptr : it->second;
}

std::vector<long> ParseSizes(const std::string& s) {
  std::vector<long> out;
  for (std::size_t from = 0; from <= s.size();) {
    std::size_t comma = s.find(',', from);
    if (comma == std::string::npos) comma = s.size();
    out.push_back(std::atol(s.substr(from, comma - from).c_str()));
    from = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "hauler")
          .string();
  std::vector<long> sizes = {100, 1000, 10000};
  std::string detailKind;
  long detailN = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes = ParseSizes(argv[++i]);
    } else if (a == "--detail" && i + 2 < argc) {
      detailKind = argv[++i];
      detailN = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--program PATH] [--sizes N,N,...] "
                   "[--detail quiet|busy N]\n",
                   argv[0]);
      return 2;
    }
  }
  bool ok = true;
  std::printf("%-6s %9s %14s %20s\n", "kind", "stations", "system calls",
              "per station");
  for (bool busy : {false, true}) {
    const char* kind = busy ? "busy" : "quiet";
    const Count none = RunPass(program, busy, 0);
    ok = ok && none.ok;
    std::printf("%-6s %9d %14ld %20s\n", kind, 0, none.total, "-");
    for (long n : sizes) {
      const Count c = RunPass(program, busy, n);
      ok = ok && c.ok;
      std::printf("%-6s %9ld %14ld %20.2f%s\n", kind, n, c.total,
                  double(c.total - none.total) / double(n),
                  c.ok ? "" : "  (the pass FAILED)");
    }
    if (detailKind != kind || detailN <= 0) continue;
    const Count c = RunPass(program, busy, detailN);
    std::printf("\n%s, %ld stations, per station:\n", kind, detailN);
    std::map<long, long> all = c.byNumber;
    for (const auto& [nr, count] : none.byNumber) all[nr] += 0;
    for (const auto& [nr, count] : all) {
      const long before = none.byNumber.count(nr) ? none.byNumber.at(nr) : 0;
      const double per = double(count - before) / double(detailN);
      if (per == 0) continue;
      const char* name = Name(nr);
      std::printf("  %-20s %8.2f\n",
                  name ? name : ("#" + std::to_string(nr)).c_str(), per);
    }
    std::printf("\n");
  }
  return ok ? 0 : 1;
}
