// The INI file as the store reads and writes it: values, layout, order, encodings.

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/SettingsTestUtil.h"
#include "settings/uMarlConfigFile.h"

namespace brevak {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
using ::testing::ElementsAre;

// Each test gets a fresh temporary folder, which is deleted with the fixture; FilePath defaults to
// brevak.ini inside it.
class IniFileTest : public ::testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before any file work if the folder could not be made.
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  QString FilePath(const QString& name = QStringLiteral("brevak.ini")) const {
    return FDir.filePath(name);
  }

  QTemporaryDir FDir;
};

// A store whose file does not exist yet reads every key as its default.
TEST_F(IniFileTest, FirstRunReadsDefaultsAndTheFirstWriteCreatesTheFile) {
  TMarlConfig config;
  config.setPath(FilePath());

  EXPECT_FALSE(config.ReadBool("Debug", "LogToFile", false));
  EXPECT_FALSE(config.ReadBool("General", "AnimatedWheel", false));
  EXPECT_EQ(config.ReadInteger("Themes", "Active", 0), 0);
  EXPECT_EQ(config.ReadInteger("Profiles", "ActiveProfile", 0), 0);
  EXPECT_FALSE(QFile::exists(FilePath())) << "reading must not create the file";

  config.WriteInteger("Themes", "Active", 1);
  // The format as written: a section header line, key=value lines, CRLF line endings and a blank
  // line after each section.
  EXPECT_EQ(ReadFileBytes(FilePath()), "[Themes]\r\nActive=1\r\n\r\n");
}

// One value case: the file's bytes, the key to look up, whether to read it as a bool or an int,
// and the default and expected values as ints, where nonzero means true.
struct ValueCase {
  const char* name;
  QByteArray file;
  const char* section;
  const char* key;
  bool asBool;
  int defaultValue;
  int expected;
};

class IniValueTest : public IniFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(IniValueTest, ReadsTheValueOrTheDefault) {
  const ValueCase& c = GetParam();
  // The file is written byte for byte before the store opens it, so the exact text on disk is
  // under test.
  ASSERT_TRUE(WriteFileBytes(FilePath(), c.file));
  TMarlConfig config;
  config.setPath(FilePath());

  if (c.asBool)
    EXPECT_EQ(config.ReadBool(c.section, c.key, c.defaultValue != 0), c.expected != 0);
  else
    EXPECT_EQ(config.ReadInteger(c.section, c.key, c.defaultValue), c.expected);
}

// Rules worked through by the cases: a 0x prefix reads as hex; 0xFFFFFFFF wraps to -1, while
// decimal 2147483648, one past the int maximum, falls back to the default; section and key names
// match ignoring case and blanks; LF works as well as CRLF; the first duplicate wins; lines before
// any section and lines starting with ';' are not read as entries.
INSTANTIATE_TEST_SUITE_P(
    Values, IniValueTest,
    ::testing::Values(
        ValueCase{"Hexadecimal", "[Themes]\r\nActive=0x1\r\n", "Themes", "Active", false, 0, 1},
        ValueCase{"FullHexPattern", "[Themes]\r\nActive=0xFFFFFFFF\r\n", "Themes", "Active", false,
                  0, -1},
        ValueCase{"Negative", "[Themes]\r\nActive=-7\r\n", "Themes", "Active", false, 0, -7},
        ValueCase{"NotANumber", "[Themes]\r\nActive=abc\r\n", "Themes", "Active", false, 5, 5},
        ValueCase{"Overflow", "[Themes]\r\nActive=2147483648\r\n", "Themes", "Active", false, 5, 5},
        ValueCase{"Empty", "[Themes]\r\nActive=\r\n", "Themes", "Active", false, 5, 5},
        ValueCase{"MissingKey", "[Themes]\r\nOther=1\r\n", "Themes", "Active", false, 5, 5},
        ValueCase{"BlanksAndCapitals", "[THEMES]\r\n  active  =  1  \r\n", "Themes", "Active",
                  false, 0, 1},
        ValueCase{"SectionNameTrimmed", "[  Themes ]\r\nActive=1\r\n", "Themes", "Active", false, 0,
                  1},
        ValueCase{"LfLineEnds", "[Themes]\nActive=1\n", "Themes", "Active", false, 0, 1},
        ValueCase{"FirstOfTwoEntriesWins", "[Themes]\r\nActive=1\r\nActive=2\r\n", "Themes",
                  "Active", false, 0, 1},
        ValueCase{"LineBeforeFirstSection", "Active=1\r\n[Themes]\r\n", "Themes", "Active", false,
                  0, 0},
        ValueCase{"Comment", "[Themes]\r\n;Active=1\r\n", "Themes", "Active", false, 0, 0},
        ValueCase{"BoolFromTwo", "[General]\r\nAnimatedWheel=2\r\n", "General", "AnimatedWheel",
                  true, 0, 1},
        ValueCase{"BoolFromZero", "[General]\r\nAnimatedWheel=0\r\n", "General", "AnimatedWheel",
                  true, 1, 0},
        ValueCase{"BoolFromGarbage", "[General]\r\nAnimatedWheel=yes\r\n", "General",
                  "AnimatedWheel", true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, BooleansAreWrittenAsOneAndZero) {
  // A 2 on disk reads as true, but writing the bool back stores 1.
  ASSERT_TRUE(WriteFileBytes(FilePath(), "[General]\r\nAnimatedWheel=2\r\n"));
  TMarlConfig config;
  config.setPath(FilePath());

  config.WriteBool("General", "AnimatedWheel", true);
  EXPECT_EQ(ReadFileBytes(FilePath()), "[General]\r\nAnimatedWheel=1\r\n\r\n");
  config.WriteBool("Debug", "LogToFile", false);
  // A new section is appended after the existing ones, and each section is followed by a blank
  // line.
  EXPECT_EQ(ReadFileBytes(FilePath()),
            "[General]\r\nAnimatedWheel=1\r\n\r\n[Debug]\r\nLogToFile=0\r\n\r\n");
}

// The rewrite keeps sections and keys in the order they first appeared, and drops comments, blank
// lines and any line before the first section.
TEST_F(IniFileTest, RewriteKeepsFirstAppearanceOrderAndDropsCommentsAndStrayLines) {
  ASSERT_TRUE(WriteFileBytes(FilePath(),
                             "; written by hand\r\nstray=1\r\n[B]\r\nz=1\r\n; note\r\n\r\n"
                             "a = 2\r\n[A]\r\nk=v\r\n"));
  TMarlConfig config;
  config.setPath(FilePath());

  // The existing key keeps its stored spelling z under section B, and only its value changes.
  config.WriteString("b", "Z", "3");  // an existing entry, named in other letter case
  config.WriteString("C", "n", "y");
  config.WriteString("B", "m", "x");

  // "a = 2" comes back as a=2, new key m goes to the end of B, and new section C goes after A.
  EXPECT_EQ(ReadFileBytes(FilePath()),
            "[B]\r\nz=3\r\na=2\r\nm=x\r\n\r\n[A]\r\nk=v\r\n\r\n[C]\r\nn=y\r\n\r\n");
}

TEST_F(IniFileTest, SectionOperations) {
  ASSERT_TRUE(WriteFileBytes(FilePath(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"));
  TMarlConfig config;
  config.setPath(FilePath());

  EXPECT_THAT(config.ReadSections(), ElementsAre("A", "B"));
  // Section lookup ignores case; the keys come back in file order.
  EXPECT_THAT(config.ReadSection("a"), ElementsAre("x", "y"));
  // ReadSectionValues returns each entry as key=value text.
  EXPECT_THAT(config.ReadSectionValues("A"), ElementsAre("x=1", "y=2"));
  EXPECT_TRUE(config.SectionExists("b"));
  EXPECT_FALSE(config.SectionExists("C"));
  EXPECT_TRUE(config.ValueExists("A", "Y"));
  // y exists only in section A, so it is not found in B.
  EXPECT_FALSE(config.ValueExists("B", "y"));

  config.DeleteKey("A", "X");
  // Deleting a key rewrites the whole file, and the surviving sections get the standard blank-line
  // layout.
  EXPECT_EQ(ReadFileBytes(FilePath()), "[A]\r\ny=2\r\n\r\n[B]\r\nz=3\r\n\r\n");
  config.EraseSection("b");
  // Erasing a section removes its header and every key in it.
  EXPECT_EQ(ReadFileBytes(FilePath()), "[A]\r\ny=2\r\n\r\n");
}

TEST_F(IniFileTest, TypedValuesReadBack) {
  const QDate date(2024, 2, 29);
  const QTime time(23, 59, 58, 765);
  const QDateTime dateTime(date, time, Qt::UTC);
  const QByteArray bytes("\x00\xAB\xFF", 3);
  {
    TMarlConfig config;
    config.setPath(FilePath());
    config.WriteString("T", "String", "a = b");
    config.WriteFloat("T", "Float", 0.1);
    config.WriteFloat("T", "Tiny", -2.5e-7);
    config.WriteDate("T", "Date", date);
    config.WriteTime("T", "Time", time);
    config.WriteDateTime("T", "DateTime", dateTime);
    config.WriteBinaryStream("T", "Binary", bytes);
  }
  TMarlConfig config;
  config.setPath(FilePath());
  EXPECT_EQ(config.ReadString("T", "String", {}), "a = b");
  // Exact equality means the text form of a float keeps enough digits to read back the same
  // double, 0.1 included.
  EXPECT_EQ(config.ReadFloat("T", "Float", 0), 0.1);
  EXPECT_EQ(config.ReadFloat("T", "Tiny", 0), -2.5e-7);
  EXPECT_EQ(config.ReadDate("T", "Date", {}), date);
  EXPECT_EQ(config.ReadTime("T", "Time", {}), time);
  EXPECT_EQ(config.ReadDateTime("T", "DateTime", {}), dateTime);
  EXPECT_EQ(config.ReadBinaryStream("T", "Binary"), bytes);
  // The binary value is stored as uppercase hex text, two characters per byte, so 3 bytes become
  // 00ABFF.
  EXPECT_EQ(config.ReadString("T", "Binary", {}), "00ABFF");

  // Text that isn't of the requested type gives the default.
  EXPECT_EQ(config.ReadFloat("T", "Date", 1.5), 1.5);
  EXPECT_EQ(config.ReadDate("T", "Float", QDate(2000, 1, 1)), QDate(2000, 1, 1));
  // "a = b" is not hex, so the binary read gives an empty array.
  EXPECT_TRUE(config.ReadBinaryStream("T", "String").isEmpty());
}

TEST_F(IniFileTest, WithoutAutoUpdateChangesReachTheFileWhenTheStoreClosesOrMoves) {
  const QString second = FilePath(QStringLiteral("second.ini"));
  {
    TMarlConfig config;
    // With automatic updates off, writes stay in memory, and the file is not created at this
    // point.
    config.setAutoUpdateIniFile(false);
    config.setPath(FilePath());
    config.WriteInteger("Themes", "Active", 1);
    EXPECT_FALSE(QFile::exists(FilePath()));

    config.setPath(second);  // reopening elsewhere must not drop the unsaved change
    config.WriteInteger("Profiles", "ActiveProfile", 3);
    EXPECT_EQ(ReadFileBytes(FilePath()), "[Themes]\r\nActive=1\r\n\r\n");
    EXPECT_FALSE(QFile::exists(second));
  }
  // Destroying the store writes the second file, which holds only the change made after the move.
  EXPECT_EQ(ReadFileBytes(second), "[Profiles]\r\nActiveProfile=3\r\n\r\n");
}

// --- encodings ---

const QString kText = QStringLiteral("[General]\r\nName=Grüße\r\n\r\n");

// Encodes kText in the given encoding with a byte order mark in front, the way an editor might
// save it.
QByteArray Encoded(QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder(kText);
}

struct ByteOrderMarkCase {
  const char* name;
  QStringConverter::Encoding encoding;
};

class IniByteOrderMarkTest : public IniFileTest,
                             public ::testing::WithParamInterface<ByteOrderMarkCase> {};

// A file starting with a UTF-8 or UTF-16LE mark is decoded in that encoding, but a rewrite stores
// the text in the local 8-bit code page with no mark.
TEST_P(IniByteOrderMarkTest, IsReadAndRewrittenInTheCodePageWithoutMark) {
  ASSERT_TRUE(WriteFileBytes(FilePath(), Encoded(GetParam().encoding)));
  TMarlConfig config;
  config.setPath(FilePath());

  EXPECT_EQ(config.ReadString("General", "Name", {}), QStringLiteral("Grüße"));
  // The write forces a rewrite of the whole file, and X is appended after Name in General.
  config.WriteInteger("General", "X", 1);
  EXPECT_EQ(ReadFileBytes(FilePath()),
            QStringLiteral("[General]\r\nName=Grüße\r\nX=1\r\n\r\n").toLocal8Bit());
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniByteOrderMarkTest,
                         ::testing::Values(ByteOrderMarkCase{"Utf8", QStringConverter::Utf8},
                                           ByteOrderMarkCase{"Utf16LE", QStringConverter::Utf16LE}),
                         [](const auto& info) { return std::string(info.param.name); });

// A UTF-16 file can hold half of a surrogate pair, which no other encoding can write: it reads as
// the replacement character, so a rewrite brings back what was read.
TEST_F(IniFileTest, LoneSurrogateReadsAsReplacementCharacterAndSurvivesARewrite) {
  // FF FE marks UTF-16LE; each code unit is then appended low byte first.
  QByteArray file("\xFF\xFE", 2);
  // 0xD800 is a high surrogate with no low surrogate after it, so the value holds half a pair.
  for (const char16_t c : std::u16string(u"[General]\r\nName=a") + char16_t(0xD800) + u"b\r\n")
    file.append(char(c & 0xFF)).append(char(c >> 8));
  ASSERT_TRUE(WriteFileBytes(FilePath(), file));
  const QString expected = QStringLiteral("a\uFFFDb");
  {
    TMarlConfig config;
    config.setPath(FilePath());
    EXPECT_EQ(config.ReadString("General", "Name", {}), expected);
    // This write rewrites the file in a different encoding, which the second store then reads.
    config.WriteInteger("General", "X", 1);
  }
  TMarlConfig config;
  config.setPath(FilePath());
  EXPECT_EQ(config.ReadString("General", "Name", {}), expected);
}

// A file encoding set on the store, together with the exact bytes it must produce.
struct FileEncodingCase {
  const char* name;
  TRzIniFileEncoding encoding;
  QByteArray expected;
};

class IniFileEncodingTest : public IniFileTest,
                            public ::testing::WithParamInterface<FileEncodingCase> {};

TEST_P(IniFileEncodingTest, IsWrittenSoThatItReadsBack) {
  {
    TMarlConfig config;
    config.setPath(FilePath());
    // The encoding is set after the path and before the write that creates the file.
    config.setFileEncoding(GetParam().encoding);
    config.WriteString("General", "Name", QStringLiteral("Grüße"));
  }
  EXPECT_EQ(ReadFileBytes(FilePath()), GetParam().expected);

  TMarlConfig config;
  config.setPath(FilePath());
  // A fresh store with no encoding set has to recognise the file from its bytes alone.
  EXPECT_EQ(config.ReadString("General", "Name", {}), QStringLiteral("Grüße"));
}

// feDefault writes local 8-bit text with no mark; feUTF8 writes UTF-8 with a mark; feUnicode
// writes UTF-16LE with a mark.
INSTANTIATE_TEST_SUITE_P(
    Encodings, IniFileEncodingTest,
    ::testing::Values(
        FileEncodingCase{"Default", TRzIniFileEncoding::feDefault, kText.toLocal8Bit()},
        FileEncodingCase{"Utf8", TRzIniFileEncoding::feUTF8, Encoded(QStringConverter::Utf8)},
        FileEncodingCase{"Unicode", TRzIniFileEncoding::feUnicode,
                         Encoded(QStringConverter::Utf16LE)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brevak
