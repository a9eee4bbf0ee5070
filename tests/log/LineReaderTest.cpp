// The bounded line reader: lines of either line end, a line too long passed over whole, and a
// file beyond the bound refused after its first line, however it is read.

#include "log/uLineReader.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace brevak {
namespace {

// A pipe: no size to ask for, only bytes as they come.
class TPipe : public QIODevice {
 public:
  explicit TPipe(QByteArray data) : FData(std::move(data)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return FData.size() - FAt + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* to, qint64 room) override {
    const qint64 length = std::min(room, FData.size() - FAt);
    if (length == 0) return -1;  // closed at the writing end
    std::memcpy(to, FData.constData() + FAt, size_t(length));
    FAt += length;
    return length;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray FData;
  qint64 FAt = 0;
};

// Every line as "text" (its end seen) or "text$" (none), "LONG", "LARGE" or "FAILED", to the end.
std::vector<std::string> Lines(QIODevice& device, qint64 maxLine, qint64 maxFile) {
  TLineReader reader(device, maxLine, maxFile);
  std::vector<std::string> lines;
  for (;;) {
    const TLineReader::TLine line = reader.Next();
    switch (line.kind) {
      case TLineReader::TKind::Line:
        lines.push_back(line.text.toByteArray().toStdString() + (line.complete ? "" : "$"));
        continue;
      case TLineReader::TKind::TooLong: lines.push_back("LONG"); continue;
      case TLineReader::TKind::End: return lines;
      case TLineReader::TKind::TooLarge: lines.push_back("LARGE"); return lines;
      case TLineReader::TKind::Failed: lines.push_back("FAILED"); return lines;
    }
  }
}

struct TLinesCase {
  const char* name;
  QByteArray text;
  qint64 maxLine, maxFile;
  std::vector<std::string> lines;
};

class LineReaderTest : public ::testing::TestWithParam<TLinesCase> {};

TEST_P(LineReaderTest, ReadsTheSameFromAFileAndFromAPipe) {
  QByteArray text = GetParam().text;
  QBuffer file(&text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(Lines(file, GetParam().maxLine, GetParam().maxFile), GetParam().lines);
  TPipe pipe(text);
  EXPECT_EQ(Lines(pipe, GetParam().maxLine, GetParam().maxFile), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(
        TLinesCase{"Empty", "", 8, 100, {}},
        TLinesCase{"EitherLineEnd", "a\r\nbc\n\r\n\nlast", 8, 100, {"a", "bc", "", "", "last$"}},
        TLinesCase{"LineOfTheBoundItself", "12345678\r\n1234567\n", 8, 100, {"12345678", "1234567"}},
        TLinesCase{"LongLinePassedOverWhole", "a\n" + QByteArray(20'000, 'x') + "\nb\n", 8, 100'000,
                   {"a", "LONG", "b"}},
        TLinesCase{"LongLastLine", "a\n123456789", 8, 100, {"a", "LONG"}},
        TLinesCase{"FirstLineOnlyOfALargeFile", "head\n" + QByteArray(200, '0'), 1000, 100, {"head", "LARGE"}},
        TLinesCase{"LargeFileOfOneLongLine", QByteArray(200, '0'), 8, 100, {"LONG", "LARGE"}},
        TLinesCase{"FileOfTheBoundItself", "head\n" + QByteArray(94, '0') + "\n", 100, 100,
                   {"head", std::string(94, '0')}}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller that stops at a first line too long reads no more of the file than that line's bound.
TEST(LineReaderTest, AFirstLineTooLongIsReadNoFurther) {
  QByteArray text(1 << 20, '\0');
  QBuffer file(&text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TLineReader reader(file, 64, qint64(1) << 30);
  EXPECT_EQ(reader.Next().kind, TLineReader::TKind::TooLong);
  EXPECT_LE(file.pos(), 64 + 2);  // the line and room for its CR LF
}

}  // namespace
}  // namespace brevak
