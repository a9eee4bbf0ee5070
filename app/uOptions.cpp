#include "app/uOptions.h"

namespace brevak {

namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The option `argument` names, written alone or as --name=value.
const TOption* FindOption(const QString& argument, TProgram program) {
  for (const TOption& option : Options) {
    if (!option.TakenBy(program)) continue;
    const QString name = Text(option.name);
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
    if (option.joined && name.startsWith(Text(option.name) + QLatin1Char('='))) return {&option, true};
  }
  return {};
}

// A whole number in the option's range, written in decimal digits only.
std::optional<int> NumberOf(const QString& text, const TOption& option) {
  constexpr qsizetype MaxDigits = 9;  // fits an int
  if (text.isEmpty() || text.size() > MaxDigits) return std::nullopt;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  const int number = text.toInt();
  if (number < option.minimum || number > option.maximum) return std::nullopt;
  return number;
}

}  // namespace

const TProgramText& ProgramText(TProgram program) {
  static constexpr TProgramText Config{
      "brevak-config", "set up the Brevak wheel base and shifter",
      "Sets up the Brevak wheel base and shifter. Without options it opens the window."};
  static constexpr TProgramText Demo{
      "brevak-config-demo", "Brevak Configuration with emulated devices",
      "Brevak Configuration with an emulated wheel base and shifter plugged in instead of the USB devices, "
      "so that every function can be tried without the hardware. Without options it opens the window."};
  return program == TProgram::Demo ? Demo : Config;
}

QString ProgramName(TProgram program) { return Text(ProgramText(program).name); }

TParsedArguments ParseArguments(const QStringList& arguments, TProgram program) {
  TParsedArguments parsed;
  TArguments& result = parsed.arguments;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (const TOption* option = FindOption(argument, program)) {
      const QString name = Text(option->name);
      const qsizetype equals = argument.indexOf(QLatin1Char('='));
      std::optional<QString> value;
      if (equals >= 0) value = argument.mid(equals + 1);
      if (option->value == TValueKind::None) {
        if (value) {
          parsed.error = name + QStringLiteral(" takes no value");
          return parsed;
        }
      } else {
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
          result.streamRate = *number;
          break;
        }
      }
      continue;
    }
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
    parsed.error = (argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'")
                                                            : QStringLiteral("unexpected argument '%1'"))
                       .arg(argument) +
                   QStringLiteral(" (--help lists the options)");
    return parsed;
  }
  return parsed;
}

}  // namespace brevak
