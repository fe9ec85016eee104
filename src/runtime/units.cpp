#include "runtime/units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "runtime/failure.hpp"

namespace rt {

namespace {

struct Units {
  std::unique_ptr<std::ofstream> results_file;
  std::unique_ptr<std::ifstream> data_file;
  std::ostream* results_connected = nullptr;
  std::ostream* console_connected = nullptr;
  std::ostream* aux_connected = nullptr;
  std::istream* console_in_connected = nullptr;
  std::istream* data_connected = nullptr;
  std::istream* model_connected = nullptr;
};

Units& units() {
  static Units u;
  return u;
}

std::ostream* output_stream(Unit u) {
  Units& s = units();
  switch (u) {
    case Unit::results:
      if (s.results_connected) return s.results_connected;
      return s.results_file ? s.results_file.get() : nullptr;
    case Unit::console:
      return s.console_connected ? s.console_connected : &std::cout;
    case Unit::aux:
      return s.aux_connected;
    default:
      return nullptr;
  }
}

std::string os_reason(int err) { return err == ENOENT ? kFileNotFound : std::strerror(err); }

[[noreturn]] void open_failure(Unit u, int err) {
  throw Failure(kSystemErrorHeader, os_reason(err), "OPEN(UNIT=" + unit_name(u) + ",...");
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
  std::ostream* os = output_stream(u);
  if (!os) return;
  std::string bytes = to_latin1(text);
  bytes += "\r\n";
  os->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (u == Unit::console) os->flush();
}

void open_results(const std::string& path) {
  Units& s = units();
  s.results_file.reset();
  if (unlink(path.c_str()) != 0 && errno != ENOENT) open_failure(Unit::results, errno);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) open_failure(Unit::results, errno);
  close(fd);
  errno = 0;
  auto f = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*f) open_failure(Unit::results, errno ? errno : EIO);
  s.results_file = std::move(f);
}

void open_data(const std::string& path) {
  Units& s = units();
  s.data_file.reset();
  int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) open_failure(Unit::data, errno);
  close(fd);
  errno = 0;
  auto f = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*f) open_failure(Unit::data, errno ? errno : EIO);
  s.data_file = std::move(f);
}

void rewind(Unit u) {
  std::istream* is = detail::input_stream(u);
  if (!is) return;
  is->clear();
  is->seekg(0);
}

void connect_output(Unit u, std::ostream* os) {
  Units& s = units();
  if (u == Unit::results) s.results_connected = os;
  if (u == Unit::console) s.console_connected = os;
  if (u == Unit::aux) s.aux_connected = os;
}

void connect_input(Unit u, std::istream* is) {
  Units& s = units();
  if (u == Unit::console) s.console_in_connected = is;
  if (u == Unit::data) s.data_connected = is;
  if (u == Unit::model) s.model_connected = is;
}

void close_all() {
  Units& s = units();
  for (std::ostream* os : {s.results_connected, s.console_connected, s.aux_connected})
    if (os) os->flush();
  if (s.results_file) s.results_file->flush();
  s.results_file.reset();
  s.data_file.reset();
  std::cout.flush();
  s = Units{};
}

namespace detail {

std::istream* input_stream(Unit u) {
  Units& s = units();
  switch (u) {
    case Unit::console:
      return s.console_in_connected ? s.console_in_connected : &std::cin;
    case Unit::data:
      if (s.data_connected) return s.data_connected;
      return s.data_file ? s.data_file.get() : nullptr;
    case Unit::model:
      return s.model_connected;
    default:
      return nullptr;
  }
}

}  // namespace detail

}  // namespace rt
