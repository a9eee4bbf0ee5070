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

enum class TOptionId { List, Json, StreamRate, Replay, SimulateGame, Tray, Version, Help };
enum class TValueKind { None, Number, File, Text };

struct TOption {
  TOptionId id = TOptionId::List;
  std::string_view name = {};       // "--list"
  std::string_view shortName = {};  // "-h", or empty
  TValueKind value = TValueKind::None;
  std::string_view valueName = {};  // "N", "TRACE"; empty without a value
  int minimum = 0;                  // a number's range and the value it has when not given
  int maximum = 0;
  int defaultValue = 0;
  bool demoOnly = false;
  std::string_view help = {};

  bool TakenBy(TProgram program) const { return !demoOnly || program == TProgram::Demo; }
};

// In the order --help and the man page list them.
inline constexpr std::array<TOption, 8> Options{{
    {.id = TOptionId::List,
     .name = "--list",
     .help = "list the wheel bases and shifters found: their interfaces, hidraw nodes, the access this "
             "user has and the firmware versions; no window opens"},
    {.id = TOptionId::Json,
     .name = "--json",
     .help = "with --list: the same as JSON; with --version too, the JSON holds the version"},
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

// How the command line ends when it is answered without the window.
inline constexpr int ExitDone = 0;
inline constexpr int ExitOutputFailed = 1;  // the answer could not be written
inline constexpr int ExitBadArguments = 2;  // an unknown option, a missing or bad value

// What the arguments ask for.
struct TArguments {
  bool list = false;
  bool json = false;
  bool version = false;
  bool help = false;
  bool tray = false;  // start hidden in the tray
  int streamRate = OptionOf(TOptionId::StreamRate).defaultValue;
  std::optional<QString> replay;
  std::optional<QString> simulateGame;
  // Where Qt's options and their values stand in the argument list, in their order, so that Qt
  // gets them byte for byte.
  std::vector<int> qtArgumentIndexes;
};

// The arguments (argv[1..]) parsed, or a one-line error (without the program's name) when one is
// unknown, lacks its value or has a bad one. A later option replaces the value of an earlier one.
struct TParsedArguments {
  TArguments arguments;
  QString error;  // empty when the arguments are good
};
TParsedArguments ParseArguments(const QStringList& arguments, TProgram program);

}  // namespace brevak
