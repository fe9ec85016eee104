/*
 * Implements the shared test helpers. CapturedUnits connects string streams to the results,
 * console and auxiliary units for its lifetime. ScratchDir makes a temporary directory and removes
 * it with its content. run_in and run_fed start a program in a child process with pipes on its
 * three standard streams, feed its input while draining its output, and return the output, the
 * exit status and the peak resident size.
 */
#include "support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace test {

CapturedUnits::CapturedUnits() {
  rt::connect_output(rt::Unit::results, &results_);
  rt::connect_output(rt::Unit::console, &console_);
  rt::connect_output(rt::Unit::aux, &aux_);
}

// Disconnects each unit before the string streams it points to are destroyed.
CapturedUnits::~CapturedUnits() {
  rt::connect_output(rt::Unit::results, nullptr);
  rt::connect_output(rt::Unit::console, nullptr);
  rt::connect_output(rt::Unit::aux, nullptr);
}

void CapturedUnits::clear() {
  results_.str("");
  console_.str("");
  aux_.str("");
}

std::string stop_text_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const rt::Stop& s) {
    return s.text();
  }
  ADD_FAILURE() << "expected a stop, the statement returned";
  return "<no stop>";
}

std::string records(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

std::string latin1(const std::string& utf8) { return rt::to_latin1(utf8); }

ScratchDir::ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "lvq-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in templ's own buffer, so the directory name is read
  // back from it.
  char* p = mkdtemp(templ.data());
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Restoring owner permissions first lets remove_all delete content a test made unreadable or
  // unwritable; errors go to ec, so the destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(file(name), std::ios::binary);
  f << bytes;
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream f(file(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

namespace {

std::string drain(int fd) {
  std::string s;
  char buf[65536];
  ssize_t k;
  while ((k = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(k));
  close(fd);
  return s;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t k = write(fd, bytes.data(), bytes.size());
    if (k <= 0) return false;  // the program closed its input early
    bytes.remove_prefix(static_cast<size_t>(k));
  }
  return true;
}

RunResult run_in(const std::string& program, const std::string& dir, const std::string& input,
                 const std::function<void()>& in_child) {
  return run_fed(program, dir, [&](int fd) { write_all(fd, input); }, in_child);
}

RunResult run_fed(const std::string& program, const std::string& dir, const std::function<void(int)>& feed,
                  const std::function<void()>& in_child) {
  signal(SIGPIPE, SIG_IGN);  // the program may close its input before reading it all
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // Only descriptors 0, 1 and 2 may stay open. A copy of in[1] left in the child would keep its
    // input from ever ending, and copies of out[1] or err[1] would delay the drains.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // Exit codes 126 (chdir failed) and 127 (execl returned) set these setup failures apart in the
    // status.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (in_child) in_child();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes the child's ends, so the drains see end of file once the program exits, and
  // closing in[1] ends the program's input.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  RunResult r;
  // Output is drained on threads while feed writes, so a program that fills an output pipe before
  // reading all its input cannot deadlock the test.
  std::thread out_reader([&] { r.out = drain(out[0]); });
  std::thread err_reader([&] { r.err = drain(err[0]); });
  feed(in[1]);
  close(in[1]);
  out_reader.join();
  err_reader.join();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.max_rss_kib = usage.ru_maxrss;
  // A normal exit gives its code; a program killed by signal 9 gives 1009.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return r;
}

// The build directory: environment LVQ_BUILD_DIR, set by CTest.
std::string build_dir() {
  const char* d = std::getenv("LVQ_BUILD_DIR");
  // Falls back to the current directory when the variable is unset.
  return d ? d : ".";
}

std::string program_path() { return build_dir() + "/lorvenquastile"; }

std::string probe_path(const std::string& name) { return build_dir() + "/tests/" + name; }

}  // namespace test
