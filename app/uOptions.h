#pragma once
// The options of brevak-config and brevak-config-demo, in one table. The parser, --help, the man
// pages and the bash completion are all made from it, so none of them can name an option the
// others don't (Qt Core only, no window).

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

namespace brevak {

enum class TProgram { Config, Demo };
inline constexpr std::array<TProgram, 2> Programs{TProgram::Config, TProgram::Demo};

struct TProgramText {
  std::string_view name;         // the executable's name
  std::string_view summary;      // what it is, in a few words (the man page's NAME line)
  std::string_view description;  // what it does without options
};
const TProgramText& ProgramText(TProgram program);
QString ProgramName(TProgram program);

enum class TOptionId {
  List,
  Apply,
  LoadProfile,
  Store,
  Slot,
  Status,
  WithProfile,
  Json,
  StreamRate,
  Replay,
  SimulateGame,
  Tray,
  Version,
  Help
};
// Profile: a library entry's name or a profile file (completed as a file name).
enum class TValueKind { None, Number, File, Text, Profile };

struct TOption {
  TOptionId id = TOptionId::List;
  std::string_view name = {};       // "--list"
  std::string_view shortName = {};  // "-h", or empty
  TValueKind value = TValueKind::None;
  std::string_view valueName = {};  // "N", "TRACE"; empty without a value
  int minimum = 0;                  // a number's range and the value it has when not given
  int maximum = 0;
  int defaultValue = 0;             // outside the range: the number has no default
  bool demoOnly = false;
  bool endsWithCommand = false;  // followed by "-- COMMAND [ARGS]..."
  std::string_view help = {};

  bool TakenBy(TProgram program) const { return !demoOnly || program == TProgram::Demo; }
};

// In the order --help and the man page list them.
inline constexpr std::array<TOption, 14> Options{{
    {.id = TOptionId::List,
     .name = "--list",
     .help = "list the wheel bases and shifters found: their interfaces, hidraw nodes, the access this "
             "user has and the firmware versions; no window opens"},
    {.id = TOptionId::Apply,
     .name = "--apply",
     .value = TValueKind::Profile,
     .valueName = "NAME|FILE",
     .help = "send a profile library entry, or a profile file (a value with a / or ending in .json), to the "
             "wheel base as Apply sends it; checked as the import checks it"},
    {.id = TOptionId::LoadProfile,
     .name = "--load-profile",
     .value = TValueKind::Number,
     .valueName = "N",
     .minimum = 1,
     .maximum = 5,
     .help = "load the wheel base's on-device profile N"},
    {.id = TOptionId::Store,
     .name = "--store",
     .value = TValueKind::Profile,
     .valueName = "NAME|FILE",
     .help = "with --slot N: send a library entry or a profile file and keep it in on-device profile N as "
             "Save keeps it"},
    {.id = TOptionId::Slot,
     .name = "--slot",
     .value = TValueKind::Number,
     .valueName = "N",
     .minimum = 1,
     .maximum = 5,
     .help = "the on-device profile --store keeps the entry in"},
    {.id = TOptionId::Status,
     .name = "--status",
     .help = "tell the devices, their firmware versions, the active profile and whether changes wait to be "
             "sent, in one line (with --json: as JSON)"},
    {.id = TOptionId::WithProfile,
     .name = "--with-profile",
     .value = TValueKind::Profile,
     .valueName = "NAME|FILE",
     .endsWithCommand = true,
     .help = "apply the entry or file, run COMMAND, and when it ends (also when it crashes or is killed) bring "
             "back the profile that was active before; ends with COMMAND's status. COMMAND runs even when "
             "the profile could not be applied"},
    {.id = TOptionId::Json,
     .name = "--json",
     .help = "with --list or --status: the same as JSON; with --list --version, the JSON holds the version"},
    {.id = TOptionId::StreamRate,
     .name = "--stream-rate",
     .value = TValueKind::Number,
     .valueName = "N",
     .minimum = 0,
     .maximum = 2000,
     .defaultValue = 500,
     .demoOnly = true,
     .help = "the emulated wheel base's reports a second, joystick reports and statistics together; 0: "
             "it sends none of its own"},
    {.id = TOptionId::Replay,
     .name = "--replay",
     .value = TValueKind::File,
     .valueName = "TRACE",
     .demoOnly = true,
     .help = "play a protocol trace's input reports through the emulated devices, at the pace they were "
             "read, once the window has opened them; the emulated devices send nothing of their own"},
    {.id = TOptionId::SimulateGame,
     .name = "--simulate-game",
     .value = TValueKind::Text,
     .valueName = "NAME",
     .demoOnly = true,
     .help = "a program named NAME starts 5 seconds after the window opens and ends a minute later, as the "
             "game rules see programs; no other program is watched"},
    {.id = TOptionId::Tray,
     .name = "--tray",
     .help = "start in the tray: only the tray icon shows, the devices are taken into use and the game rules "
             "work; its menu shows the window (where the desktop has no tray, the window shows at once)"},
    {.id = TOptionId::Version, .name = "--version", .help = "show the version"},
    {.id = TOptionId::Help, .name = "--help", .shortName = "-h", .help = "show the usage and the options"},
}};

constexpr const TOption& OptionOf(TOptionId id) { return Options[static_cast<size_t>(id)]; }
static_assert([] {
  for (size_t i = 0; i < Options.size(); ++i)
    if (static_cast<size_t>(Options[i].id) != i) return false;
  return true;
}(), "each option's row is at the place its id names");

// Qt's own window options, handed on to Qt when the window opens. Qt takes each with one dash or
// two; the joined ones also as -style=NAME.
struct TQtOption {
  std::string_view name;
  std::string_view valueName;  // empty without a value
  bool joined = false;
};
inline constexpr std::array<TQtOption, 14> QtOptions{{
    {"-platform", "NAME[:OPTIONS]"},
    {"-platformpluginpath", "PATH"},
    {"-platformtheme", "NAME"},
    {"-plugin", "NAME"},
    {"-qwindowgeometry", "GEOMETRY"},
    {"-qwindowicon", "ICON"},
    {"-qwindowtitle", "TITLE"},
    {"-reverse", ""},
    {"-session", "SESSION"},
    {"-style", "STYLE", true},
    {"-stylesheet", "FILE", true},
    {"-widgetcount", ""},
    {"-display", "DISPLAY"},
    {"-geometry", "GEOMETRY"},
}};

// How the command line ends when it is answered without the window, and how a command ends.
inline constexpr int ExitDone = 0;
inline constexpr int ExitOutputFailed = 1;  // the answer could not be written
inline constexpr int ExitRefused = 1;       // a bad file, an unknown entry, a value out of range: nothing sent
inline constexpr int ExitBadArguments = 2;  // an unknown option, a missing or bad value
inline constexpr int ExitNoWheelBase = 3;   // no wheel base came within a few seconds
inline constexpr int ExitNoAnswer = 4;      // the wheel base did not answer

// What a command asks of the wheel base, through the running program or without a window.
enum class TCommandKind { None, Apply, LoadProfile, Store, Status, WithProfile };

// What the arguments ask for.
struct TArguments {
  bool list = false;
  bool json = false;
  bool version = false;
  bool help = false;
  bool tray = false;  // start hidden in the tray
  TCommandKind command = TCommandKind::None;
  QString profile;  // --apply's, --store's or --with-profile's NAME|FILE
  int slot = 0;     // --load-profile's or --store's N (1..5)
  QStringList commandLine;  // after --with-profile NAME -- : the command and its arguments
  int streamRate = OptionOf(TOptionId::StreamRate).defaultValue;
  std::optional<QString> replay;
  std::optional<QString> simulateGame;
  // Where Qt's options and their values stand in the argument list, in their order, so that Qt
  // gets them byte for byte.
  std::vector<int> qtArgumentIndexes;
};

// The arguments (argv[1..]) parsed, or a one-line error (without the program's name) when one is
// unknown, lacks its value or has a bad one, or when options that don't go together are given. A
// later option replaces the value of an earlier one. Everything after "--" is the command of
// --with-profile.
struct TParsedArguments {
  TArguments arguments;
  QString error;  // empty when the arguments are good
};
TParsedArguments ParseArguments(const QStringList& arguments, TProgram program);

}  // namespace brevak
