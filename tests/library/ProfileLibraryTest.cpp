// The profile library on a temporary folder: an entry's values come back exactly through every
// operation, a damaged or missing file gives a message and changes nothing, names that clash or
// could leave the folder are refused or made safe, and deleting goes to the desktop's trash.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <limits>
#include <map>

#include "library/uProfileLibrary.h"
#include "library/uTrash.h"

namespace brevak {
namespace {

using TKind = TFieldDomain::TKind;

// The layout puts each field at an edge: steeringAngle is a whole number in 180..1080,
// reverseForce a flag of 0 or 1, Kp spans the whole float range, and PPR reaches 4294967295, the
// largest 32-bit unsigned value.
const TProfileLayout Layout = {
    {"wheelBase", "steeringAngle", {TKind::WholeNumber, 180, 1080, {}}},
    {"wheelBase", "reverseForce", {TKind::Flag, 0, 1, {}}},
    {"motor", "Kp", {TKind::Number, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), {}}},
    {"motor", "PPR", {TKind::WholeNumber, 0, 4294967295.0, {}}},
};

// The values sit at those edges: PPR at its maximum, and Kp as a float widened to double, so the
// exact EXPECT_EQ in ExpectValuesOf fails if any operation narrows or rounds a number on its way
// through the file.
const TProfileValues Values = {
    {"wheelBase.steeringAngle", 540},
    {"wheelBase.reverseForce", 1},
    {"motor.Kp", double(33.8068f)},
    {"motor.PPR", 4294967295.0},
};

// The header is fixed, so two calls with the same note give byte-for-byte equal text; the trash
// test relies on this when it compares trashed files with Profile() and Profile("second").
QByteArray Profile(const QString& note = {}) {
  TProfileHeader header;
  header.programVersion = "1.0.0.0";
  header.firmwareVersion = "2.1.0.7";
  header.date = QDateTime(QDate(2026, 12, 14), QTime(5, 30, 0), Qt::UTC);
  header.note = note;
  return ProfileJson(header, Layout, Values);
}

// A failing ASSERT here returns only from this helper, not from the calling test, since gtest's
// fatal assertions leave just the current function.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file below `folder` with its content.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
  // Keys are paths relative to `folder`, so two snapshots compare equal only if no file was added,
  // removed, renamed or changed; QDir::Hidden brings dot files into that check too.
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    files[QDir(folder).relativeFilePath(path)] = file.readAll();
  }
  return files;
}

// Each test gets a fresh temporary root, with the library's folder and its trash both below root's
// data folder, so Snapshot(root.path()) covers them together with files written straight into
// root.
class ProfileLibraryTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  // These initializers call root.filePath, which works because members are built in declaration
  // order and root is declared first.
  QString folder = root.filePath("data/brevak-config/profiles");
  QString trash = root.filePath("data/Trash");
  TProfileLibrary library{folder, trash};

  // Besides the values, the firmware version is checked so that a header lost or rewritten by an
  // operation shows, not only a changed note; SCOPED_TRACE tags each failure with the entry's
  // name.
  void ExpectValuesOf(const QString& name, const QString& note) {
    SCOPED_TRACE(name.toStdString());
    const TFileContent content = library.Load(name);
    ASSERT_EQ(content.error, QString());
    const TProfileReading reading = ReadProfile(content.bytes, Layout, {});
    ASSERT_TRUE(reading.Accepted()) << reading.errors.join('\n').toStdString();
    EXPECT_EQ(reading.values, Values);
    EXPECT_TRUE(reading.unknownFields.isEmpty());
    EXPECT_EQ(reading.header.note, note);
    EXPECT_EQ(reading.header.firmwareVersion, "2.1.0.7");
  }
};

// Each step is followed by a full read-back. Duplicate of "Rally" gives "Rally (2)", the first
// free numbered name, and Import names its entry after the file, so "imported.json" becomes
// "imported".
TEST_F(ProfileLibraryTest, AnEntryKeepsItsValuesExactlyThroughEveryOperation) {
  ASSERT_EQ(library.Save("Rally 540°", Profile(), false).error, QString());
  ExpectValuesOf("Rally 540°", {});
  ASSERT_EQ(library.SetNote("Rally 540°", "strong damper, \"gravel\"").error, QString());
  ExpectValuesOf("Rally 540°", "strong damper, \"gravel\"");
  ASSERT_EQ(library.Rename("Rally 540°", "Rally").error, QString());
  ExpectValuesOf("Rally", "strong damper, \"gravel\"");
  EXPECT_EQ(library.Duplicate("Rally").name, "Rally (2)");
  ExpectValuesOf("Rally (2)", "strong damper, \"gravel\"");
  ASSERT_EQ(library.SetNote("Rally (2)", {}).error, QString());
  ExpectValuesOf("Rally (2)", {});

  const QString exported = root.filePath("imported.json");
  ASSERT_EQ(library.Export("Rally", exported).error, QString());
  EXPECT_EQ(library.Import(exported).name, "imported");
  ExpectValuesOf("imported", "strong damper, \"gravel\"");

  // Three entries means the rename left no "Rally 540°" behind. The expected order puts "imported"
  // before "Rally", so the list is not sorted by plain character codes, where upper-case R would
  // come first.
  const std::vector<TLibraryEntry> entries = library.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "imported");
  EXPECT_EQ(entries[1].name, "Rally");
  EXPECT_EQ(entries[2].name, "Rally (2)");
  EXPECT_EQ(entries[1].header.firmwareVersion, "2.1.0.7");
  EXPECT_EQ(entries[1].header.date, QDateTime(QDate(2026, 12, 14), QTime(5, 30, 0), Qt::UTC));
  EXPECT_EQ(entries[1].header.note, "strong damper, \"gravel\"");
  EXPECT_EQ(entries[1].path, QDir(folder).filePath("Rally.json"));
}

// The file cut to its first 40 bytes is still listed, carrying its parse error, while notes.txt is
// left out of the two entries because it does not end in .json.
TEST_F(ProfileLibraryTest, ADamagedFileIsListedWithItsError) {
  ASSERT_EQ(library.Save("Good", Profile(), false).error, QString());
  WriteFile(QDir(folder).filePath("Cut.json"), Profile().left(40));
  WriteFile(QDir(folder).filePath("notes.txt"), "not an entry");
  const std::vector<TLibraryEntry> entries = library.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Cut");
  EXPECT_TRUE(entries[0].error.contains("not JSON text")) << entries[0].error.toStdString();
  EXPECT_EQ(entries[1].name, "Good");
  EXPECT_EQ(entries[1].error, QString());
}

// One refused call: name labels the test case, call returns the error or message text, and error
// must appear within it.
struct TRefusal {
  const char* name;
  std::function<QString(const TProfileLibrary&, const QString& root)> call;
  const char* error;  // a part of the message
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const TRefusal& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public ProfileLibraryTest, public ::testing::WithParamInterface<TRefusal> {};

// Each call below fails with a message, and no file of the library or the trash has changed.
TEST_P(RefusalTest, GivesAMessageAndChangesNothing) {
  ASSERT_EQ(library.Save("Rally", Profile("mine"), false).error, QString());
  ASSERT_EQ(library.Save("GT3", Profile(), false).error, QString());
  WriteFile(QDir(folder).filePath("Cut.json"), Profile().left(40));
  WriteFile(root.filePath("cut.json"), Profile().left(40));
  // newer.json is a valid profile apart from its format version of 9, so its refusal comes from
  // the version check rather than from parsing.
  WriteFile(root.filePath("newer.json"), QByteArray(Profile()).replace("\"formatVersion\": 1", "\"formatVersion\": 9"));
  const auto before = Snapshot(root.path());
  const QString error = GetParam().call(library, root.path());
  EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
  EXPECT_EQ(Snapshot(root.path()), before);
}

// The last lambda names each instance after its case, such as LoadOutside; that case shows
// "../profiles/Rally" is refused as no entry even though, joined to the folder, it would lead to
// the real Rally file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        TRefusal{"LoadMissing", [](auto& l, auto&) { return l.Load("Gone").error; }, "no entry \"Gone\""},
        TRefusal{"LoadDamaged", [](auto& l, auto&) { return l.Load("Cut").error; }, "not JSON text"},
        TRefusal{"DuplicateDamaged", [](auto& l, auto&) { return l.Duplicate("Cut").error; }, "not JSON text"},
        TRefusal{"NoteOnMissing", [](auto& l, auto&) { return l.SetNote("Gone", "x").error; }, "no entry"},
        TRefusal{"NoteOnDamaged", [](auto& l, auto&) { return l.SetNote("Cut", "x").error; }, "not JSON text"},
        TRefusal{"ExportDamaged", [](auto& l, auto& r) { return l.Export("Cut", r + "/out.json").error; },
                 "not JSON text"},
        TRefusal{"RenameMissing", [](auto& l, auto&) { return l.Rename("Gone", "New").error; }, "no entry"},
        TRefusal{"DeleteMissing", [](auto& l, auto&) { return l.Delete("Gone", true).message; }, "no entry"},
        TRefusal{"ImportMissing", [](auto& l, auto& r) { return l.Import(r + "/nothing.json").error; },
                 "Could not read"},
        TRefusal{"ImportDamaged", [](auto& l, auto& r) { return l.Import(r + "/cut.json").error; }, "not JSON text"},
        TRefusal{"ImportNewerFormat", [](auto& l, auto& r) { return l.Import(r + "/newer.json").error; },
                 "format version 9"},
        TRefusal{"SaveNoProfile", [](auto& l, auto&) { return l.Save("Text", "{\"a\": 1}", false).error; },
                 "no format version"},
        TRefusal{"SaveOverExisting", [](auto& l, auto&) { return l.Save("GT3", Profile(), false).error; },
                 "has an entry \"GT3\" already"},
        TRefusal{"RenameOntoExisting", [](auto& l, auto&) { return l.Rename("Rally", "GT3").error; },
                 "has an entry \"GT3\" already"},
        TRefusal{"SaveOutside", [](auto& l, auto&) { return l.Save("../../escape", Profile(), false).error; },
                 "begins with a dot"},
        TRefusal{"RenameOutside", [](auto& l, auto&) { return l.Rename("Rally", "sub/Rally").error; },
                 "holds a character"},
        TRefusal{"LoadOutside", [](auto& l, auto&) { return l.Load("../profiles/Rally").error; }, "no entry"},
        TRefusal{"SaveEmpty", [](auto& l, auto&) { return l.Save("  ", Profile(), false).error; }, "needs a name"}),
    [](const ::testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.name); });

// Every name in the first list must get an error, among them separators, a drive-like colon, "?",
// quotes, "|", tab, leading or trailing space and a trailing dot; the length is checked at its
// edge, where MaxEntryNameLength passes and one more fails, and "a..b" shows dots inside a name
// are allowed.
TEST(EntryName, RefusesWhatCouldLeaveTheFolderOrTripAFileSystem) {
  for (const char* name : {"", " ", "..", ".", ".hidden", "../x", "a/b", "a\\b", "C:", "what?", "a\"b", "pipe|",
                           "tab\there", " lead", "trail ", "dot."})
    EXPECT_FALSE(EntryNameError(QString::fromUtf8(name)).isEmpty()) << name;
  EXPECT_FALSE(EntryNameError(QString(MaxEntryNameLength + 1, 'x')).isEmpty());
  for (const char* name : {"Rally 540°", "GT3 (wet) v1.2", "a..b", "ラリー"})
    EXPECT_EQ(EntryNameError(QString::fromUtf8(name)), QString()) << name;
  EXPECT_EQ(EntryNameError(QString(MaxEntryNameLength, 'x')), QString());
}

// Each safe name must also pass EntryNameError. In the expected results, "../a/b" loses its
// leading dots and its slashes become underscores, giving "_a_b"; ".." and "" leave nothing, so
// "Profile" is used; " .x: y. " loses outer spaces and dots and its colon, giving "x_ y".
TEST(EntryName, SafeNamesAreAcceptedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Rally", "Rally"}, {"../a/b", "_a_b"}, {"..", "Profile"}, {"", "Profile"}, {" .x: y. ", "x_ y"}, {"a\nb", "a_b"}};
  for (const auto& [text, safe] : cases) {
    EXPECT_EQ(SafeEntryName(QString::fromUtf8(text)), QString::fromUtf8(safe)) << text;
    EXPECT_EQ(EntryNameError(SafeEntryName(QString::fromUtf8(text))), QString()) << text;
  }
  EXPECT_EQ(SafeEntryName(QString(300, 'x')).size(), MaxEntryNameLength);
}

// With "rally" taken, importing rally.json twice gives "rally (2)" and then "rally (3)"; "..
// :x.JSON" loses its upper-case extension and becomes "_x", leaving four files. A duplicate of a
// name already at MaxEntryNameLength must still pass EntryNameError while ending in " (2)", so its
// base must be cut shorter.
TEST_F(ProfileLibraryTest, ImportMakesTheFilesNameSafeAndFree) {
  ASSERT_EQ(library.Save("rally", Profile(), false).error, QString());
  WriteFile(root.filePath("rally.json"), Profile());
  WriteFile(root.filePath(".. :x.JSON"), Profile());
  EXPECT_EQ(library.Import(root.filePath("rally.json")).name, "rally (2)");
  EXPECT_EQ(library.Import(root.filePath("rally.json")).name, "rally (3)");
  EXPECT_EQ(library.Import(root.filePath(".. :x.JSON")).name, "_x");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
  // A long name keeps its number within the length a name may have.
  const QString longName = QString(MaxEntryNameLength, 'y');
  ASSERT_EQ(library.Save(longName, Profile(), false).error, QString());
  const TLibraryResult copy = library.Duplicate(longName);
  ASSERT_EQ(copy.error, QString());
  EXPECT_EQ(EntryNameError(copy.name), QString());
  EXPECT_TRUE(copy.name.endsWith(" (2)"));
}

// The second deletion finds "GT 3.json" already in the trash and is stored as "GT 3 (2).json", so
// four files result, two under files and two under info. Path keeps slashes but percent-encodes
// the rest, a space becoming %20, and both records point to the same original path.
TEST_F(ProfileLibraryTest, DeletingMovesTheEntryToTheTrashWithItsOrigin) {
  ASSERT_EQ(library.Save("GT 3", Profile(), false).error, QString());
  ASSERT_EQ(library.Delete("GT 3", false).outcome, TLibraryDeletion::TOutcome::Trashed);
  ASSERT_EQ(library.Save("GT 3", Profile("second"), false).error, QString());
  ASSERT_EQ(library.Delete("GT 3", false).outcome, TLibraryDeletion::TOutcome::Trashed);
  EXPECT_TRUE(library.Entries().empty());

  const auto trashed = Snapshot(trash);
  ASSERT_EQ(trashed.size(), 4u);
  EXPECT_EQ(trashed.at("files/GT 3.json"), Profile());
  EXPECT_EQ(trashed.at("files/GT 3 (2).json"), Profile("second"));
  const QString info = QString::fromUtf8(trashed.at("info/GT 3 (2).json.trashinfo"));
  const QString origin = QUrl::toPercentEncoding(QDir(folder).filePath("GT 3.json"), "/");
  EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + origin + "\nDeletionDate=")) << info.toStdString();
  EXPECT_TRUE(QDateTime::fromString(info.section("DeletionDate=", 1).trimmed(), Qt::ISODate).isValid());
  EXPECT_TRUE(origin.contains("GT%203.json"));
}

// An info file that can't be written for a reason other than its name being taken (here a name
// the file system finds too long once ".trashinfo" is added): that failure is the answer, not a
// run through thousands of numbered names ending in "too many files".
TEST(Trash, AnInfoFileThatCantBeWrittenSaysWhyAndLeavesTheFile) {
  // The file's name is 255 characters long, and its info name would be 265; the test then requires
  // the file to stay where it was and nothing to be left in the trash.
  QTemporaryDir root;
  const QString path = root.filePath(QString(250, 'a') + ".json");
  WriteFile(path, "{}");
  const QString trash = root.filePath("Trash");
  const TTrashResult result = MoveToTrash(trash, path, QDateTime::currentDateTime());
  EXPECT_EQ(result.outcome, TTrashResult::TOutcome::Failed);
  EXPECT_TRUE(result.message.contains("could not be moved to the trash")) << result.message.toStdString();
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_TRUE(QDir(trash + "/info").isEmpty());
  EXPECT_TRUE(QDir(trash + "/files").isEmpty());
}

// This library shares the fixture's folder but has an empty trash path. Delete with false is
// refused as NoTrash and keeps the entry, with true it removes the file outright, and the
// fixture's trash folder is never created.
TEST_F(ProfileLibraryTest, WithoutATrashNothingIsDeletedUntilAskedTo) {
  const TProfileLibrary noTrash(folder, {});
  ASSERT_EQ(noTrash.Save("GT3", Profile(), false).error, QString());
  const TLibraryDeletion refused = noTrash.Delete("GT3", false);
  EXPECT_EQ(refused.outcome, TLibraryDeletion::TOutcome::NoTrash);
  EXPECT_TRUE(refused.message.contains("no trash")) << refused.message.toStdString();
  EXPECT_EQ(noTrash.Entries().size(), 1u);
  EXPECT_EQ(noTrash.Delete("GT3", true).outcome, TLibraryDeletion::TOutcome::Deleted);
  EXPECT_TRUE(noTrash.Entries().empty());
  EXPECT_FALSE(QFileInfo::exists(trash));
}

}  // namespace
}  // namespace brevak
