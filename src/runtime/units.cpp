#include "runtime/units.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"

namespace rt {

namespace {

std::string os_reason(int err) { return err == ENOENT ? kFileNotFound : std::strerror(err); }

// The failure of an input/output statement that the system refused.
[[noreturn]] void io_failure(Unit u, const char* statement, int err) {
  throw Failure(kSystemErrorHeader, os_reason(err), std::string(statement) + "(UNIT=" + unit_name(u) + ",...");
}

// Writes all of `bytes` to descriptor fd; a short write is continued, so a
// limit reached mid-record leaves the bytes before it in the file.
void write_all(Unit u, int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t k = ::write(fd, bytes, size);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) io_failure(u, "WRITE", errno);
    bytes += k;
    size -= static_cast<std::size_t>(k);
  }
}

// Moves a newly opened descriptor above the three standard ones: a file
// opened while standard input, output or error is closed would otherwise
// take its number, and the console would read or write that file.
int above_standard(Unit u, int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int err = errno;
  ::close(fd);
  if (moved < 0) io_failure(u, "OPEN", err);
  return moved;
}

// The failure of an opening that this system refuses (not the OS).
[[noreturn]] void refuse(Unit u, const char* reason) {
  throw Failure(kRunTimeErrorHeader, reason, "OPEN(UNIT=" + unit_name(u) + ",...");
}

// A descriptor closed when it goes out of scope, unless released.
struct Descriptor {
  explicit Descriptor(int d) : fd(d) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
  int fd;
};

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the two names lead to one file: the same inode through their
// links, or the first name a link to the second's file or the second's
// target. A name that leads nowhere leads to no file.
bool one_file(const std::string& results, const std::string& data) {
  struct stat d, r;
  if (::stat(data.c_str(), &d) != 0) return false;
  if (::lstat(results.c_str(), &r) == 0 && same_inode(d, r)) return true;
  return ::stat(results.c_str(), &r) == 0 && same_inode(d, r);
}

// Takes a lock of an open file without waiting: exclusive for the file a run
// writes, shared to learn whether an earlier file is still held (which also
// works where locks are emulated and need a file open for writing to be
// exclusive). False when another open file holds it exclusively; a file
// system without locks counts as unlocked, so the run goes on as if alone.
bool lock_file(int fd, int how) {
  while (::flock(fd, how | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

// The earlier results file opened for its lock only, without following a
// link and without waiting on a pipe; -1 when there is none, or only a link
// or something other than a regular file, which no run writes. A regular file
// that cannot be opened (another user's report of mode 0600, a file of mode
// 0000) may still be held by the run that created it, whatever its mode: the
// opening fails with "The results file cannot be opened to check whether
// another run holds it." and the file is left alone.
int open_earlier(const std::string& path) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | flags);
  if (fd >= 0) return fd;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  refuse(Unit::results, kResultsUnchecked);
}

// The lock of the directory that holds a results file, held while that file
// is replaced, so that one run's removal never meets another run's new file.
// Waits at most two seconds for the runs replacing theirs (each holds it for
// a few system calls); a directory that cannot be opened or locked is
// replaced in without it.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int wait = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++wait) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return;
      if (wait == 200) {
        ::close(fd_);
        refuse(Unit::results, kResultsInUse);
      }
      ::usleep(10000);
    }
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

// An input unit: a descriptor or a connected stream, read in blocks and cut
// into lines.
class InputChannel {
 public:
  void attach(int fd, bool owned) {
    detach();
    fd_ = fd;
    owned_ = owned;
  }
  void attach(std::istream* is) {
    detach();
    is_ = is;
  }
  // Forgets the source (closing a descriptor the channel owns) and whatever
  // it had buffered.
  void detach() {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    owned_ = false;
    is_ = nullptr;
    pos_ = len_ = 0;
    at_end_ = false;
  }
  bool attached() const { return fd_ >= 0 || is_; }

  std::string_view peek(Unit u) {
    if (!attached() || at_end_) return {};
    if (pos_ == len_ && !fill(u)) {
      at_end_ = true;
      return {};
    }
    return {buffer_.data() + pos_, len_ - pos_};
  }
  void take(std::size_t n) { pos_ += std::min(n, len_ - pos_); }

  void rewind(Unit u) {
    if (is_) {
      is_->clear();
      if (is_->rdbuf()) is_->rdbuf()->pubseekpos(0, std::ios::in);
    } else if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) < 0) {
      io_failure(u, "REWIND", errno);
    }
    pos_ = len_ = 0;
    at_end_ = false;
  }

 private:
  // Refills the buffer; false at the end of the input.
  bool fill(Unit u) {
    pos_ = len_ = 0;
    if (buffer_.empty()) buffer_.resize(1 << 16);
    if (is_) {
      std::streambuf* sb = is_->rdbuf();
      std::streamsize k = sb ? sb->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size())) : 0;
      len_ = k > 0 ? static_cast<std::size_t>(k) : 0;
      return len_ > 0;
    }
    for (;;) {
      ssize_t k = ::read(fd_, buffer_.data(), buffer_.size());
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) io_failure(u, "READ", errno);
      len_ = static_cast<std::size_t>(k);
      return len_ > 0;
    }
  }

  int fd_ = -1;
  bool owned_ = false;
  std::istream* is_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false;
};

struct Units {
  int results_fd = -1;
  InputChannel data_file;
  InputChannel console_in;  // standard input unless a stream is connected
  InputChannel data_connected;
  InputChannel model_connected;
  std::ostream* results_connected = nullptr;
  std::ostream* console_connected = nullptr;
  std::ostream* aux_connected = nullptr;
};

Units& units() {
  static Units u;
  return u;
}

InputChannel& console_input() {
  InputChannel& c = units().console_in;
  if (!c.attached()) c.attach(STDIN_FILENO, false);
  return c;
}

// The channel behind an input unit, or nullptr when it has none.
InputChannel* input_channel(Unit u) {
  Units& s = units();
  switch (u) {
    case Unit::console:
      return &console_input();
    case Unit::data:
      return s.data_connected.attached() ? &s.data_connected : &s.data_file;
    case Unit::model:
      return &s.model_connected;
    default:
      return nullptr;
  }
}

}  // namespace

std::string unit_name(Unit u) { return u == Unit::console ? "*" : std::to_string(static_cast<int>(u)); }

std::string to_latin1(std::string_view s) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned c = byte(i);
    // Length of the UTF-8 sequence that c starts (0: c cannot start one).
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = len > 1 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k) valid = (byte(i + k) & 0xC0) == 0x80;
    if (!valid) {  // ASCII, or a byte that is not UTF-8: passed unchanged
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned code = len == 2 ? ((c & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu) : 0x100u;
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    i += len;
  }
  return out;
}

void write_record(Unit u, std::string_view text) {
  Units& s = units();
  std::ostream* os = nullptr;
  int fd = -1;
  switch (u) {
    case Unit::results:
      os = s.results_connected;
      fd = s.results_fd;
      break;
    case Unit::console:
      os = s.console_connected;
      fd = STDOUT_FILENO;
      break;
    case Unit::aux:
      os = s.aux_connected;
      break;
    default:
      break;
  }
  if (!os && fd < 0) return;
  std::string bytes = to_latin1(text);
  bytes += "\r\n";
  if (os) {
    os->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (u == Unit::console) os->flush();
    if (!*os) io_failure(u, "WRITE", EIO);
    return;
  }
  write_all(u, fd, bytes.data(), bytes.size());
}

void open_results(const std::string& path) { open_results(path, std::string()); }

void open_results(const std::string& path, const std::string& data_path) {
  Units& s = units();
  if (s.results_fd >= 0) ::close(s.results_fd);
  s.results_fd = -1;
  DirectoryLock replacing(path);
  if (!data_path.empty() && one_file(path, data_path)) refuse(Unit::data, kDataIsResults);
  // Retried when the name stops leading to the file just locked: something
  // outside these runs renamed or removed it meanwhile.
  for (int attempt = 0;; ++attempt) {
    Descriptor earlier(open_earlier(path));
    if (earlier.fd >= 0) {
      if (!lock_file(earlier.fd, LOCK_SH)) refuse(Unit::results, kResultsInUse);
      struct stat held, named;
      if (::fstat(earlier.fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !same_inode(held, named)) {
        if (attempt < 8) continue;
        refuse(Unit::results, kResultsInUse);
      }
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) io_failure(Unit::results, "OPEN", errno);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) io_failure(Unit::results, "OPEN", errno);
    fd = above_standard(Unit::results, fd);
    if (!lock_file(fd, LOCK_EX)) {
      ::close(fd);
      refuse(Unit::results, kResultsInUse);
    }
    s.results_fd = fd;
    return;
  }
}

void open_data(const std::string& path) {
  Units& s = units();
  s.data_file.detach();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) io_failure(Unit::data, "OPEN", errno);
  if (S_ISDIR(st.st_mode)) io_failure(Unit::data, "OPEN", EISDIR);
  // Nothing but a regular file is opened: a pipe would never end (and could
  // not be read twice), a device may act on its opening.
  if (!S_ISREG(st.st_mode)) refuse(Unit::data, kDataNotRegular);
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) io_failure(Unit::data, "OPEN", errno);
  fd = above_standard(Unit::data, fd);
  Descriptor opened(fd);
  struct stat results;
  if (::fstat(fd, &st) != 0) io_failure(Unit::data, "OPEN", errno);
  if (!S_ISREG(st.st_mode)) refuse(Unit::data, kDataNotRegular);  // replaced since the check
  if (s.results_fd >= 0 && ::fstat(s.results_fd, &results) == 0 && same_inode(st, results)) {
    refuse(Unit::data, kDataIsResults);
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  s.data_file.attach(opened.release(), true);
}

void rewind(Unit u) {
  if (InputChannel* c = input_channel(u)) c->rewind(u);
}

void connect_output(Unit u, std::ostream* os) {
  Units& s = units();
  if (u == Unit::results) s.results_connected = os;
  if (u == Unit::console) s.console_connected = os;
  if (u == Unit::aux) s.aux_connected = os;
}

void connect_input(Unit u, std::istream* is) {
  Units& s = units();
  InputChannel* c = u == Unit::console ? &s.console_in
                    : u == Unit::data  ? &s.data_connected
                    : u == Unit::model ? &s.model_connected
                                       : nullptr;
  if (!c) return;
  if (is) {
    c->attach(is);
  } else {
    c->detach();
  }
}

void close_all() {
  Units& s = units();
  for (std::ostream* os : {s.results_connected, s.console_connected, s.aux_connected})
    if (os) os->flush();
  int err = 0;
  if (s.results_fd >= 0 && ::close(s.results_fd) != 0 && errno != EINTR) err = errno;
  s.results_fd = -1;
  for (InputChannel* c : {&s.data_file, &s.console_in, &s.data_connected, &s.model_connected}) c->detach();
  s.results_connected = s.console_connected = s.aux_connected = nullptr;
  if (err) io_failure(Unit::results, "CLOSE", err);
}

namespace detail {

std::string_view buffered(Unit u) {
  InputChannel* c = input_channel(u);
  return c ? c->peek(u) : std::string_view();
}

void consume(Unit u, std::size_t n) {
  if (InputChannel* c = input_channel(u)) c->take(n);
}

}  // namespace detail

}  // namespace rt
