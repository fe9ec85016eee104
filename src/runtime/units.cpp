#include "runtime/units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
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

  bool next_line(Unit u, std::string& line) {
    line.clear();
    if (!attached() || at_end_) return false;
    for (;;) {
      if (pos_ == len_ && !fill(u)) {
        at_end_ = true;  // a last line without a line feed is not read
        return false;
      }
      const char* start = buffer_.data() + pos_;
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
      std::size_t take = lf ? static_cast<std::size_t>(lf - start) : len_ - pos_;
      append(line, start, take);
      pos_ += take;
      if (lf) {
        ++pos_;
        break;
      }
    }
    if (line.find('\r') != std::string::npos) std::erase(line, '\r');
    return true;
  }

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

  // Appends to a line, growing it only within the memory available now: a
  // line that cannot be held is the memory failure.
  static void append(std::string& line, const char* bytes, std::size_t size) {
    long long needed = static_cast<long long>(line.size() + size);
    if (needed > static_cast<long long>(line.capacity())) {
      long long grown = std::max(needed, 2 * static_cast<long long>(line.capacity()));
      long long room = detail::memory_room(grown);
      if (needed > room) memory_failure();
      line.reserve(static_cast<std::size_t>(std::min(grown, room)));
    }
    line.append(bytes, size);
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

void open_results(const std::string& path) {
  Units& s = units();
  if (s.results_fd >= 0) ::close(s.results_fd);
  s.results_fd = -1;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) io_failure(Unit::results, "OPEN", errno);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) io_failure(Unit::results, "OPEN", errno);
  s.results_fd = above_standard(Unit::results, fd);
}

void open_data(const std::string& path) {
  Units& s = units();
  s.data_file.detach();
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) io_failure(Unit::data, "OPEN", errno);
  s.data_file.attach(above_standard(Unit::data, fd), true);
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

bool next_line(Unit u, std::string& line) {
  InputChannel* c = input_channel(u);
  if (!c) {
    line.clear();
    return false;
  }
  return c->next_line(u, line);
}

}  // namespace detail

}  // namespace rt
