/*
 * Tests the runtime's unit layer: replacing the results file when it is opened, the failures
 * raised when opening or reading fails, rewinding the data file, converting UTF-8 text to Latin-1,
 * and flushing console records. The Files fixture gives each test its own scratch directory and
 * calls close_all in TearDown, so units are closed even when a test stops partway. Each table row
 * carries its __LINE__, so SCOPED_TRACE names the row that failed.
 */
#include "runtime/units.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "runtime/failure.hpp"
#include "runtime/reader.hpp"
#include "support/support.hpp"

namespace {

// The failure that `body` throws, or a test failure when it throws none.
template <class Body>
rt::Failure failure_of(Body body) {
  try {
    body();
  } catch (const rt::Failure& f) {
    return f;
  }
  // Control gets here only when body returned without throwing; the empty Failure lets the
  // caller's checks run and report mismatches instead of crashing.
  ADD_FAILURE() << "expected a failure";
  return rt::Failure("", "", "");
}

class Files : public ::testing::Test {
 protected:
  // Runs after every test, including one that failed before reaching its own close_all.
  void TearDown() override { rt::close_all(); }
  test::ScratchDir dir_;
};

TEST_F(Files, ResultsFileIsReplacedAndRecordsEndInCrLf) {
  dir_.write("r.res", "an earlier report\r\n");
  rt::open_results(dir_.file("r.res"));
  EXPECT_EQ(dir_.read("r.res"), "");  // replaced at once, before anything is written
  rt::write_record(rt::Unit::results, " nombre de données :");
  rt::write_record(rt::Unit::results, "");
  rt::close_all();
  // The literal is UTF-8 but the file holds Latin-1, so the expected bytes pass through
  // test::latin1, and each record, including the empty one, ends in CR LF.
  EXPECT_EQ(dir_.read("r.res"), test::latin1(" nombre de données :\r\n\r\n"));
}

TEST_F(Files, OpeningFailuresAreSystemErrorsNamingTheUnit) {
  struct Row {
    int line;
    void (*open)(const std::string&);
    std::string path;
    std::string reason;
    const char* statement;
  };
  const Row rows[] = {
      {__LINE__, rt::open_data, dir_.file("absent.don"), rt::kFileNotFound, "OPEN(UNIT=6,..."},
      {__LINE__, rt::open_data, dir_.path(), "Is a directory", "OPEN(UNIT=6,..."},
      {__LINE__, rt::open_results, dir_.file("no/such/dir.res"), rt::kFileNotFound, "OPEN(UNIT=8,..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    rt::Failure f = failure_of([&] { row.open(row.path); });
    EXPECT_EQ(f.header(), "System Error:");
    EXPECT_EQ(f.reason(), row.reason);
    EXPECT_EQ(f.statement(), row.statement);
  }
}

TEST_F(Files, DataFileIsReadFromItsBeginningAgainAfterRewind) {
  dir_.write("d.don", "1\n2\n");
  rt::open_data(dir_.file("d.don"));
  rt::Real v = 0;
  int n = 0;
  while (rt::read_real(rt::Unit::data, v, true)) ++n;
  EXPECT_EQ(n, 2);
  // After rewind, the next read gives the first value, 1, again.
  rt::rewind(rt::Unit::data);
  rt::read_real(rt::Unit::data, v);
  EXPECT_EQ(v, 1.0f);
  rt::close_all();
  EXPECT_EQ(dir_.read("d.don"), "1\n2\n");  // never written
}

TEST_F(Files, ReadThatTheSystemRefusesIsAFailureNeverTheEnd) {
  // Reading the process's own memory at offset 0 fails with EIO.
  ASSERT_EQ(symlink("/proc/self/mem", dir_.file("d.don").c_str()), 0);
  // The same system error is expected with both settings of end_exit, so a refused read is never
  // treated as the end of the data.
  for (bool end_exit : {true, false}) {
    SCOPED_TRACE(end_exit);
    rt::open_data(dir_.file("d.don"));
    rt::Real v = 0;
    rt::Failure f = failure_of([&] { rt::read_real(rt::Unit::data, v, end_exit); });
    EXPECT_EQ(f.header(), "System Error:");
    EXPECT_EQ(f.reason(), "Input/output error");
    EXPECT_EQ(f.statement(), "READ(UNIT=6,...");
  }
}

TEST_F(Files, ResultsFileThatIsALinkIsReplacedNotFollowed) {
  dir_.write("elsewhere", "kept\n");
  // r.res is a link to a file holding "kept\n"; the checks below expect the target to be untouched
  // and r.res to hold only the new record.
  ASSERT_EQ(symlink(dir_.file("elsewhere").c_str(), dir_.file("r.res").c_str()), 0);
  rt::open_results(dir_.file("r.res"));
  rt::write_record(rt::Unit::results, " rapport");
  rt::close_all();
  EXPECT_EQ(dir_.read("elsewhere"), "kept\n");
  EXPECT_EQ(dir_.read("r.res"), " rapport\r\n");
}

TEST(Latin1, ConvertsUtf8AndPassesOtherBytes) {
  struct Row {
    int line;
    std::string utf8;
    std::string latin1;
  };
  const Row rows[] = {
      {__LINE__, "écart-type", "\xE9" "cart-type"},
      {__LINE__, "Statistiques élementaires à ÿ", "Statistiques \xE9lementaires \xE0 \xFF"},
      {__LINE__, "€ and 𝄞", "? and ?"},                   // beyond U+00FF
      {__LINE__, "\xE9t\xC3\xA9", "\xE9t\xE9"},            // a Latin-1 byte before a letter
      {__LINE__, "fin\xC3", "fin\xC3"},                    // a sequence cut short
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // The rows show that code points above U+00FF become '?', and that lone Latin-1 bytes and a
    // cut-short sequence are copied unchanged.
    EXPECT_EQ(rt::to_latin1(row.utf8), row.latin1);
  }
}

// A string buffer that counts its flushes.
class CountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  // std::ostream::flush reaches this override through pubsync, so flushes counts each flush of the
  // stream.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(Console, EveryRecordIsFlushedAsItIsCompleted) {
  CountingBuffer buffer;
  std::ostream console(&buffer);
  rt::connect_output(rt::Unit::console, &console);
  rt::write_record(rt::Unit::console, " question ?");
  EXPECT_EQ(buffer.flushes, 1);
  rt::write_record(rt::Unit::console, " réponse");
  EXPECT_EQ(buffer.flushes, 2);
  // Disconnects the console before the stream and buffer on this frame are destroyed.
  rt::connect_output(rt::Unit::console, nullptr);
  EXPECT_EQ(buffer.str(), " question ?\r\n r\xE9ponse\r\n");
}

}  // namespace
