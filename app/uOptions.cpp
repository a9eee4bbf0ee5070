/*
 * Turns the program's argument list into TArguments, driven by the header's Options and QtOptions
 * tables. ParseArguments walks the list once. Each argument is matched first against our options
 * (FindOption), then against Qt's (FindQtOption); anything else is an error, and numbers pass
 * through NumberOf. What one argument alone can't settle goes into a TGiven: which command, and
 * whether --slot, --json, --tray, --version and "--" fit with it. TakeCommand checks it once at
 * the end and fills in the command's fields.
 */
#include "app/uOptions.h"

#include <map>

namespace brevak {

namespace {

// A string_view need not end in a zero, so its size is passed along with its data.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The option `argument` names, written alone or as --name=value.
const TOption* FindOption(const QString& argument, TProgram program) {
  for (const TOption& option : Options) {
    // Options marked demoOnly are unknown to brevak-config, so --replay given there falls on to
    // the Qt check and then to the unknown-option error.
    if (!option.TakenBy(program)) continue;
    const QString name = Text(option.name);
    // The short name matches only when written alone, so "-h=x" matches nothing here. A "name="
    // prefix matches even for an option without a value, so that ParseArguments can answer "takes
    // no value" rather than "unknown option".
    if (argument == name || (!option.shortName.empty() && argument == Text(option.shortName)) ||
        argument.startsWith(name + QLatin1Char('=')))
      return &option;
  }
  return nullptr;
}

struct TQtMatch {
  const TQtOption* option = nullptr;
  bool valueJoined = false;  // -style=NAME
};

TQtMatch FindQtOption(const QString& argument) {
  // Qt reads --platform as -platform.
  const QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
  for (const TQtOption& option : QtOptions) {
    if (name == Text(option.name)) return {&option, false};
    // Only joined options take NAME=value, so "-platform=xcb" matches no row and ends as an
    // unknown option; because of the dash stripping, "--style=fusion" matches too.
    if (option.joined && name.startsWith(Text(option.name) + QLatin1Char('='))) return {&option, true};
  }
  return {};
}

// A whole number in the option's range, written in decimal digits only.
std::optional<int> NumberOf(const QString& text, const TOption& option) {
  // Nine digits reach at most 999,999,999, below the int maximum, so toInt can't overflow; longer
  // text is refused before conversion.
  constexpr qsizetype MaxDigits = 9;  // fits an int
  if (text.isEmpty() || text.size() > MaxDigits) return std::nullopt;
  // Only ASCII digits pass, so "+5" and " 5" are refused. For example, "0500" passes as 500 for
  // --stream-rate (0..2000).
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  const int number = text.toInt();
  if (number < option.minimum || number > option.maximum) return std::nullopt;
  return number;
}

// What the loop below collects before it is checked as a whole.
struct TGiven {
  std::map<TOptionId, QString> commands;  // each command option given, with its value
  // 0 means --slot was not given; its range starts at 1, so a slot that was given is never 0.
  int slot = 0;
  bool dashes = false;  // "--" came, the command of --with-profile after it
};

// The command the options ask for, or a one-line error when options don't go together or lack
// one another.
QString TakeCommand(const TGiven& given, TArguments& a) {
  static constexpr std::pair<TOptionId, TCommandKind> Kinds[] = {
      {TOptionId::Apply, TCommandKind::Apply},   {TOptionId::LoadProfile, TCommandKind::LoadProfile},
      {TOptionId::Store, TCommandKind::Store},   {TOptionId::Status, TCommandKind::Status},
      {TOptionId::WithProfile, TCommandKind::WithProfile}};
  QStringList names;
  // --list is no command kind, but it counts as one for the conflict check: "--list --status"
  // gives "--list and --status don't go together".
  if (a.list) names << Text(OptionOf(TOptionId::List).name);
  for (const auto& [id, kind] : Kinds) {
    const auto value = given.commands.find(id);
    if (value == given.commands.end()) continue;
    names << Text(OptionOf(id).name);
    a.command = kind;
    // The parser stored --load-profile's number as decimal text after its range check, so toInt
    // gets the same number back; the other commands keep their NAME|FILE.
    if (id == TOptionId::LoadProfile)
      a.slot = value->second.toInt();
    else
      a.profile = value->second;
  }
  if (names.size() > 1) return names.join(QStringLiteral(" and ")) + QStringLiteral(" don't go together");
  const QString command = names.isEmpty() ? QString() : names.first();
  // After the check above, names holds at most one name, and it is the command's name whenever
  // a.command is set.
  if (a.command != TCommandKind::None && a.tray) return command + QStringLiteral(" doesn't go with --tray");
  if (a.command != TCommandKind::None && a.version) return command + QStringLiteral(" doesn't go with --version");
  if (a.json && !a.list && a.command != TCommandKind::Status) return QStringLiteral("--json goes with --list or --status");
  if (given.slot != 0 && a.command != TCommandKind::Store) return QStringLiteral("--slot goes with --store");
  if (a.command == TCommandKind::Store) {
    if (given.slot == 0) return QStringLiteral("--store needs --slot N");
    a.slot = given.slot;
  }
  if (given.dashes && a.command != TCommandKind::WithProfile)
    return QStringLiteral("a command after -- goes with --with-profile");
  // "--with-profile NAME --" with nothing after the dashes leaves commandLine empty.
  if (a.command == TCommandKind::WithProfile && a.commandLine.isEmpty())
    return QStringLiteral("--with-profile needs a command: --with-profile NAME -- COMMAND [ARGS]...");
  return {};
}

}  // namespace

const TProgramText& ProgramText(TProgram program) {
  static constexpr TProgramText Config{
      "brevak-config", "set up the Brevak wheel base and shifter",
      "Sets up the Brevak wheel base and shifter. Without options it opens the window, or shows the window of "
      "the copy already running. A command (--apply, --load-profile, --store, --status, --with-profile) goes "
      "to the running copy, which shows it in its status bar and log; when none runs, it is carried out "
      "without a window (no display needed): it waits a few seconds for the wheel base, sends, waits for "
      "the answers and prints one line."};
  static constexpr TProgramText Demo{
      "brevak-config-demo", "Brevak Configuration with emulated devices",
      "Brevak Configuration with an emulated wheel base and shifter plugged in instead of the USB devices, "
      "so that every function can be tried without the hardware. Without options it opens the window, or "
      "shows the window of the demo already running; it runs beside the program. Commands work as the "
      "program's do, on the emulated devices."};
  // Any program other than Demo gets brevak-config's texts.
  return program == TProgram::Demo ? Demo : Config;
}

QString ProgramName(TProgram program) { return Text(ProgramText(program).name); }

TParsedArguments ParseArguments(const QStringList& arguments, TProgram program) {
  TParsedArguments parsed;
  TArguments& result = parsed.arguments;
  TGiven given;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Everything after "--" is kept as it stands, even arguments that look like options, and
    // parsing stops; dashes lets TakeCommand refuse them without --with-profile.
    if (argument == QLatin1String("--")) {
      given.dashes = true;
      result.commandLine = arguments.mid(i + 1);
      break;
    }
    if (const TOption* option = FindOption(argument, program)) {
      const QString name = Text(option->name);
      // The value starts after the first '=', so "--apply=a=b" gives "a=b".
      const qsizetype equals = argument.indexOf(QLatin1Char('='));
      std::optional<QString> value;
      if (equals >= 0) value = argument.mid(equals + 1);
      if (option->value == TValueKind::None) {
        if (value) {
          parsed.error = name + QStringLiteral(" takes no value");
          return parsed;
        }
      } else {
        // Without '=', the next argument is the value whatever it looks like: "--replay -reverse"
        // takes "-reverse" as the trace rather than as Qt's option. An empty value, as in
        // "--apply=", is refused like a missing one.
        if (!value && i + 1 < arguments.size()) value = arguments[++i];
        if (!value || value->isEmpty()) {
          parsed.error = name + QStringLiteral(" needs a value (") + Text(option->valueName) + QLatin1Char(')');
          return parsed;
        }
      }
      switch (option->id) {
        case TOptionId::List: result.list = true; break;
        case TOptionId::Json: result.json = true; break;
        case TOptionId::Version: result.version = true; break;
        case TOptionId::Help: result.help = true; break;
        case TOptionId::Tray: result.tray = true; break;
        case TOptionId::Replay: result.replay = *value; break;
        case TOptionId::SimulateGame: result.simulateGame = *value; break;
        // operator[] inserts an empty value, and that entry is what marks --status as given.
        case TOptionId::Status: given.commands[option->id]; break;
        case TOptionId::Apply:
        case TOptionId::Store:
        // A repeated option overwrites the earlier one's value.
        case TOptionId::WithProfile: given.commands[option->id] = *value; break;
        case TOptionId::LoadProfile:
        case TOptionId::Slot:
        case TOptionId::StreamRate: {
          const std::optional<int> number = NumberOf(*value, *option);
          if (!number) {
            parsed.error = QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                               .arg(name)
                               .arg(option->minimum)
                               .arg(option->maximum)
                               .arg(*value);
            return parsed;
          }
          if (option->id == TOptionId::StreamRate)
            result.streamRate = *number;
          else if (option->id == TOptionId::Slot)
            given.slot = *number;
          else
            given.commands[option->id] = QString::number(*number);
          break;
        }
      }
      continue;
    }
    // Qt's option is recorded by index and so is, for one with a separate value, the argument
    // after it, whatever that argument looks like.
    if (const TQtMatch qt = FindQtOption(argument); qt.option) {
      result.qtArgumentIndexes.push_back(i);
      if (!qt.option->valueName.empty() && !qt.valueJoined) {
        if (i + 1 == arguments.size()) {
          parsed.error = argument + QStringLiteral(" needs a value (") + Text(qt.option->valueName) + QLatin1Char(')');
          return parsed;
        }
        result.qtArgumentIndexes.push_back(++i);
      }
      continue;
    }
    // "--foo" gives "unknown option '--foo' (--help lists the options)", and "foo" gives
    // "unexpected argument 'foo' (--help lists the options)".
    parsed.error = (argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'")
                                                            : QStringLiteral("unexpected argument '%1'"))
                       .arg(argument) +
                   QStringLiteral(" (--help lists the options)");
    return parsed;
  }
  // --help answers whatever else is asked.
  if (!result.help) parsed.error = TakeCommand(given, result);
  return parsed;
}

}  // namespace brevak
