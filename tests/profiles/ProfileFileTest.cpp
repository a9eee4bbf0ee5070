// Profile files on their own: values come back from the file's text exactly, each bad file is
// refused with its own message and nothing of it is used, unknown and missing fields are reported,
// the difference rows mark exactly the fields that change, and a write that fails leaves neither
// a partial file nor a damaged old one.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <limits>

#include "wheelbase/uProfileFile.h"

namespace brevak {
namespace {

using TKind = TFieldDomain::TKind;

// One field of every kind, in two sections.
const TProfileLayout Layout = {
    {"wheelBase", "steeringAngle", {TKind::WholeNumber, 180, 1080, {}}},
    {"wheelBase", "reverseForce", {TKind::Flag, 0, 1, {}}},
    {"motor", "Kp", {TKind::Number, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), {}}},
    {"motor", "PPR", {TKind::WholeNumber, 0, 4294967295.0, {}}},
    {"motor", "xAxisMin", {TKind::WholeNumber, -2147483648.0, 2147483647.0, {}}},
    {"motor", "ffbFreq", {TKind::Code, 0, 0, {1000, 1500, 2000}}},
};

// One value per layout field, keyed "section.name", each at an edge of its domain or on a listed
// code, so a read that loses range or precision shows up: PPR 4294967295 is the top of its range,
// xAxisMin -2147483648 the bottom, ffbFreq 1500 one of the listed codes, and Kp a float widened to
// double that must come back with all its digits.
const TProfileValues Values = {
    {"wheelBase.steeringAngle", 900}, {"wheelBase.reverseForce", 1},
    {"motor.Kp", double(33.8068f)},  // shows as 33.81, kept as the wheel base sent it
    {"motor.PPR", 4294967295.0},      {"motor.xAxisMin", -2147483648.0},
    {"motor.ffbFreq", 1500},
};

// Builds a profile's JSON text through ProfileJson from a fixed header and the given values
// (Values by default), so every bad file below can be a small textual edit of a good one.
QByteArray File(const TProfileValues& values = Values) {
  TProfileHeader header;
  header.programVersion = "1.0.0.0";
  header.firmwareVersion = "1.2.3.4";
  header.date = QDateTime(QDate(2026, 12, 13), QTime(6, 30, 0), Qt::UTC);
  return ProfileJson(header, Layout, values);
}

// Each Kp tries a different way a number can lose exactness in a text round trip: a float's long
// decimal form, the smallest subnormal float, the most negative float, a decimal with no exact
// binary form, and zero; reading.values must equal the written map under exact double comparison.
TEST(ProfileFileTest, ValuesComeBackExactly) {
  for (const double kp : {double(33.8068f), double(std::numeric_limits<float>::denorm_min()),
                          -double(std::numeric_limits<float>::max()), 0.1, 0.0}) {
    TProfileValues values = Values;
    values["motor.Kp"] = kp;
    const TProfileReading reading = ReadProfile(File(values), Layout, {});
    ASSERT_TRUE(reading.Accepted()) << reading.errors.join('\n').toStdString();
    EXPECT_EQ(reading.values, values);
    EXPECT_TRUE(reading.unknownFields.isEmpty());
    EXPECT_TRUE(reading.missingFields.isEmpty());
    EXPECT_EQ(reading.header.formatVersion, ProfileFormatVersion);
    EXPECT_EQ(reading.header.programVersion, "1.0.0.0");
    EXPECT_EQ(reading.header.firmwareVersion, "1.2.3.4");
    EXPECT_EQ(reading.header.date, QDateTime(QDate(2026, 12, 13), QTime(6, 30, 0), Qt::UTC));
  }
}

// The bad-file cases below replace these exact substrings; if the writer's spacing or spelling
// changed, replace() would find nothing and those cases would fail for a reason unrelated to what
// they test, so this test pins the text they rely on.
TEST(ProfileFileTest, FlagsAreTrueOrFalseAndWholeNumbersHaveNoFraction) {
  const QByteArray text = File();
  EXPECT_TRUE(text.contains("\"reverseForce\": true")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"PPR\": 4294967295")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"formatVersion\": 1")) << text.toStdString();
}

// error is matched as a substring of all messages joined by newlines, so one case checks one
// message among several; name becomes the instance's test name.
struct TBadFile {
  const char* name;
  QByteArray text;
  const char* error;  // a part of the message
};

// replaced copies good before editing, because QByteArray::replace changes the array it is called
// on and good is shared by every case. Truncated cuts the text at half its size, inside the JSON,
// so parsing fails; Kp is replaced by its written form, the double of 33.8068f.
std::vector<TBadFile> BadFiles() {
  const QByteArray good = File();
  auto replaced = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  return {
      {"NotJson", "steeringAngle=900\n", "The file is not JSON text: "},
      {"Truncated", good.left(good.size() / 2), "The file is not JSON text: "},
      {"Empty", "", "The file is not JSON text: "},
      {"NotAnObject", "[1, 2, 3]", "its JSON text is not a group of fields"},
      {"NoFormatVersion", replaced("\"formatVersion\"", "\"version\""), "it has no format version"},
      {"FormatVersionAsText", replaced("\"formatVersion\": 1", "\"formatVersion\": \"1\""), "it has no format version"},
      {"NewerVersion", replaced("\"formatVersion\": 1", "\"formatVersion\": 2"),
       "The profile has format version 2, written by version 1.0.0.0 of the program; this version reads format 1 and "
       "older."},
      // What the file says is quoted a few dozen characters long, however long it is.
      {"NewerVersionOfAnEnormousProgram",
       QByteArray(good).replace("\"formatVersion\": 1", "\"formatVersion\": 2").replace("1.0.0.0", QByteArray(5000, 'v')),
       "written by version vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\u2026 of the program;"},
      {"SectionNotAGroup", R"({"formatVersion": 1, "motor": [1500]})",
       "motor: a group of fields was expected, not a list."},
      {"FlagAsNumber", replaced("\"reverseForce\": true", "\"reverseForce\": 1"),
       "wheelBase.reverseForce: true or false was expected, not a number."},
      {"NumberAsText", replaced("\"steeringAngle\": 900", "\"steeringAngle\": \"900\""),
       "wheelBase.steeringAngle: a number was expected, not text."},
      {"NumberAsNull", replaced("\"steeringAngle\": 900", "\"steeringAngle\": null"),
       "wheelBase.steeringAngle: a number was expected, not null."},
      {"BelowTheRange", replaced("\"steeringAngle\": 900", "\"steeringAngle\": 179"),
       "wheelBase.steeringAngle: 179 is outside the range 180 to 1080."},
      {"BeyondAFloat", replaced("\"Kp\": 33.806800842285156", "\"Kp\": 1e39"),
       "motor.Kp: 1e+39 is outside the range -3.4028234663852886e+38 to 3.4028234663852886e+38."},
      {"Fraction", replaced("\"PPR\": 4294967295", "\"PPR\": 2.5"), "motor.PPR: 2.5 is not a whole number."},
      {"BeyondAWholeNumber", replaced("\"PPR\": 4294967295", "\"PPR\": 4294967296"),
       "motor.PPR: 4294967296 is outside the range 0 to 4294967295."},
      {"CodeNotListed", replaced("\"ffbFreq\": 1500", "\"ffbFreq\": 1501"),
       "motor.ffbFreq: 1501 is none of 1000, 1500, 2000."},
      {"NoFieldAtAll", R"({"formatVersion": 1, "wheel": {"angle": 900}})", "The file holds no field of a profile."},
  };
}

// Every case passes Values as the current values, so an out-of-range value is refused because no
// control already holds it (see the test of a value beyond its range below).
class BadProfileFileTest : public ::testing::TestWithParam<TBadFile> {};

// Refusal is all or nothing: even when one field alone is bad, reading.values stays empty, so a
// caller can't apply part of a bad file.
TEST_P(BadProfileFileTest, IsRefusedWithItsMessageAndNothingOfIt) {
  const TProfileReading reading = ReadProfile(GetParam().text, Layout, Values);
  EXPECT_FALSE(reading.Accepted());
  EXPECT_TRUE(reading.errors.join('\n').contains(QString::fromUtf8(GetParam().error)))
      << reading.errors.join('\n').toStdString();
  EXPECT_TRUE(reading.values.empty());
}

// The fourth argument names each instance after TBadFile::name, so a failing case reads as, say,
// Cases/BadProfileFileTest.IsRefusedWithItsMessageAndNothingOfIt/Truncated; gtest needs these
// names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadProfileFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Two independent faults, a value out of range and an unlisted code, give two errors: the reader
// goes on past the first bad field, so every fault is reported at once.
TEST(ProfileFileTest, EveryBadValueIsNamed) {
  QByteArray text = File();
  text.replace("\"steeringAngle\": 900", "\"steeringAngle\": 5000").replace("\"ffbFreq\": 1500", "\"ffbFreq\": 7");
  const TProfileReading reading = ReadProfile(text, Layout, Values);
  EXPECT_EQ(reading.errors.size(), 2) << reading.errors.join('\n').toStdString();
}

// Both a field inside a known section, reported with its "motor." prefix, and a top-level key are
// quoted as 40 characters and "…", whatever their length. Replacing "\"PPR\": 4294967295," relies
// on PPR not being the last field of its section, where no comma would follow.
TEST(ProfileFileTest, EnormousUnknownNamesAreCut) {
  QByteArray text = File();
  text.replace("\"PPR\": 4294967295,", "\"" + QByteArray(5000, 'p') + "\": 3,")
      .replace("\"formatVersion\"", "\"" + QByteArray(5000, 's') + "\": 1, \"formatVersion\"");
  const TProfileReading reading = ReadProfile(text, Layout, {});
  EXPECT_EQ(reading.unknownFields, QStringList({"motor." + QString(40, u'p') + u'\u2026', QString(40, u's') + u'\u2026'}));
}

// An unknown field in a known section and an unknown top-level section are reported by their paths
// and dropped, the removed PPR is reported missing, and the reading is still accepted with every
// other value.
TEST(ProfileFileTest, UnknownFieldsAreReportedAndIgnoredMissingOnesReported) {
  QByteArray text = File();
  text.replace("\"PPR\": 4294967295,", "\"encoderMagic\": 3,")
      .replace("\"formatVersion\"", "\"pedals\": {\"gain\": 1}, \"formatVersion\"");
  const TProfileReading reading = ReadProfile(text, Layout, {});
  ASSERT_TRUE(reading.Accepted()) << reading.errors.join('\n').toStdString();
  EXPECT_EQ(reading.unknownFields, QStringList({"motor.encoderMagic", "pedals"}));
  EXPECT_EQ(reading.missingFields, QStringList({"motor.PPR"}));
  TProfileValues expected = Values;
  expected.erase("motor.PPR");
  EXPECT_EQ(reading.values, expected);
}

// The third argument of ReadProfile is what the controls hold now: 1200 lies beyond
// steeringAngle's 180 to 1080, yet is accepted when current already holds 1200, so a profile saved
// from such a wheel base loads back; against Values (900) the same text is refused.
TEST(ProfileFileTest, AValueBeyondItsRangeIsTakenWhenTheControlHoldsItAlready) {
  // The wheel base reported 1200 degrees: its profile comes back through a file as it went out.
  TProfileValues current = Values;
  current["wheelBase.steeringAngle"] = 1200;
  const QByteArray text = File(current);
  EXPECT_TRUE(ReadProfile(text, Layout, current).Accepted());
  EXPECT_FALSE(ReadProfile(text, Layout, Values).Accepted());
}

// Rows follow the layout's order and cover only fields present in fromFile, so PPR has no row. Kp
// is marked changed though both values show as 33.81, since the comparison is exact; xAxisMin,
// missing from current, counts as changed too; steeringAngle and ffbFreq are equal and unmarked.
TEST(ProfileFileTest, DifferencesMarkExactlyTheChangedFields) {
  TProfileValues fromFile = Values;
  fromFile["wheelBase.reverseForce"] = 0;
  fromFile["motor.Kp"] = double(33.8069f);  // shows as 33.81 too
  fromFile.erase("motor.PPR");              // not in the file: no row
  TProfileValues current = Values;
  current.erase("motor.xAxisMin");  // its control holds text that is no number

  const std::vector<TProfileDifference> rows = ProfileDifferences(Layout, current, fromFile);

  QStringList fields, changed;
  for (const TProfileDifference& row : rows) {
    fields << row.field;
    if (row.changed) changed << row.field;
  }
  EXPECT_EQ(fields, QStringList({"wheelBase.steeringAngle", "wheelBase.reverseForce", "motor.Kp", "motor.xAxisMin",
                                 "motor.ffbFreq"}));
  EXPECT_EQ(changed, QStringList({"wheelBase.reverseForce", "motor.Kp", "motor.xAxisMin"}));
  // rows[1] is reverseForce, the second layout field; a Flag shows as "on" or "off" rather than 1
  // or 0.
  EXPECT_EQ(rows[1].current, "on");
  EXPECT_EQ(rows[1].fromFile, "off");
  // The row texts carry enough digits to tell the two floats apart, unlike the 33.81 a control
  // shows.
  EXPECT_EQ(rows[2].current, "33.806800842285156");
  EXPECT_EQ(rows[2].fromFile, "33.80690002441406");
  EXPECT_EQ(rows[3].current, "not a number");
}

// Ways a write fails; a privileged user can write into a read-only folder, so that case may not
// apply.
enum class TWriteFailure { MissingFolder, ReadOnlyFolder, DiskFull };

class SaveFailureTest : public ::testing::TestWithParam<TWriteFailure> {};

// Each failure must give a "Could not write" message and leave the folder holding only the old
// profile.json with its old text; QDir::Hidden is in the listing so a leftover temporary file is
// caught even if it is hidden.
TEST_P(SaveFailureTest, LeavesNoPartialFileAndTheOldOneAsItWas) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  const QString path = QDir(folder).filePath("profile.json");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old profile");
  old.close();
  // A profile's size: smaller than the write buffer of a buffered file, whose flush at the end
  // could fail unnoticed.
  const QByteArray text = File();
  // The text must be larger than the 300-byte file size limit the DiskFull case sets, or that
  // write would succeed.
  ASSERT_GT(text.size(), 300);

  QString error;
  switch (GetParam()) {
    case TWriteFailure::MissingFolder:
      // The folder "gone" doesn't exist, so nothing can be created there; the old profile.json
      // beside it must stay untouched.
      error = SaveFileAtomically(QDir(folder).filePath("gone/profile.json"), text);
      break;
    case TWriteFailure::ReadOnlyFolder: {
      // The probe tells whether dropping write permission took effect for this user; only then is
      // the save tried. Permissions are restored and the probe removed before GTEST_SKIP, which
      // returns from the test, so QTemporaryDir can still delete the folder.
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
      QFile probe(QDir(folder).filePath("probe"));
      const bool effective = !probe.open(QIODevice::WriteOnly);
      if (effective) error = SaveFileAtomically(path, text);
      probe.remove();
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      if (!effective) GTEST_SKIP() << "this user may write into a read-only folder";
      break;
    }
    case TWriteFailure::DiskFull: {
      // Like a full disk: a file write past a few hundred bytes fails, for root too.
      const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
      rlimit oldLimit{};
      getrlimit(RLIMIT_FSIZE, &oldLimit);
      rlimit limit = oldLimit;
      limit.rlim_cur = 300;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      error = SaveFileAtomically(path, text);
      setrlimit(RLIMIT_FSIZE, &oldLimit);
      std::signal(SIGXFSZ, oldSignal);
      break;
    }
  }

  // The message prefix is the same for all three failures, so a caller can show it without telling
  // them apart.
  EXPECT_TRUE(error.startsWith("Could not write \"")) << error.toStdString();
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"profile.json"}));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old profile");
}

// DiskFull breaks out to the return after the switch, so the lambda returns a name on every path,
// including a value outside the enum.
INSTANTIATE_TEST_SUITE_P(Cases, SaveFailureTest,
                         ::testing::Values(TWriteFailure::MissingFolder, TWriteFailure::ReadOnlyFolder,
                                           TWriteFailure::DiskFull),
                         [](const auto& info) {
                           switch (info.param) {
                             case TWriteFailure::MissingFolder:
                               return std::string("MissingFolder");
                             case TWriteFailure::ReadOnlyFolder:
                               return std::string("ReadOnlyFolder");
                             case TWriteFailure::DiskFull:
                               break;
                           }
                           return std::string("DiskFull");
                         });

// The second save is shorter than the first; reading back exactly "short" shows the file is
// replaced whole, since writing in place would leave the first text's tail.
TEST(ProfileFileTest, SaveReplacesTheWholeFileAndReadRefusesAnOversizedOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("profile.json");
  ASSERT_EQ(SaveFileAtomically(path, "a much longer first text"), QString());
  ASSERT_EQ(SaveFileAtomically(path, "short"), QString());
  // The size limit is inclusive: a 5-byte file is read at limit 5, while at limit 4 it is refused
  // with no bytes at all.
  EXPECT_EQ(ReadWholeFile(path, 5).bytes, "short");
  const TFileContent tooBig = ReadWholeFile(path, 4);
  EXPECT_TRUE(tooBig.bytes.isEmpty());
  EXPECT_TRUE(tooBig.error.contains("larger than the 4 bytes")) << tooBig.error.toStdString();
  EXPECT_TRUE(ReadWholeFile(dir.filePath("none.json"), 5).error.startsWith("Could not read \""));
}

}  // namespace
}  // namespace brevak
