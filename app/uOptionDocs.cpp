/*
 * Builds three texts from the option table for one program: the --help text wrapped to 79 columns,
 * a man(7) page, and a bash completion script. Each walks the options that program takes, in table
 * order, so the three list the same options and the same exit statuses. Tag, HelpOf and Synopses
 * give the shared pieces; Wrapped does the line filling for --help, and Roff and RoffTag escape
 * the same pieces for the man page.
 */
#include "app/uOptionDocs.h"

#include <algorithm>

namespace brevak {

namespace {

// The widest line Wrapped builds, unless a single word is longer on its own.
constexpr qsizetype HelpWidth = 79;

// The table's texts are UTF-8 views, not necessarily null-terminated, so the size is passed along
// with the data.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "-h, --help", "--stream-rate N"
QString Tag(const TOption& option) {
  QString tag = option.shortName.empty() ? QString() : Text(option.shortName) + QStringLiteral(", ");
  tag += Text(option.name);
  if (!option.valueName.empty()) tag += QLatin1Char(' ') + Text(option.valueName);
  return tag;
}

QString QtTag(const TQtOption& option) {
  return option.valueName.empty() ? Text(option.name) : Text(option.name) + QLatin1Char(' ') + Text(option.valueName);
}

// The help text, with a number's range and default.
QString HelpOf(const TOption& option) {
  QString help = Text(option.help);
  if (option.value != TValueKind::Number) return help;
  // A default outside minimum..maximum is left out of the help, so the table can mark "no default"
  // by placing one outside the range.
  const bool hasDefault = option.defaultValue >= option.minimum && option.defaultValue <= option.maximum;
  help += QStringLiteral(" (%1: %2 to %3").arg(Text(option.valueName)).arg(option.minimum).arg(option.maximum);
  return help + (hasDefault ? QStringLiteral(", %1 unless given)").arg(option.defaultValue) : QStringLiteral(")"));
}

// The forms of the command line: "brevak-config [OPTION]...", then one per option that runs a
// command after it ("brevak-config --with-profile NAME|FILE -- COMMAND [ARGS]...").
QStringList Synopses(TProgram program) {
  // One synopsis per option that ends with a command, in table order, after the general form.
  const QString name = ProgramName(program);
  QStringList forms{name + QStringLiteral(" [OPTION]...")};
  for (const TOption& option : Options)
    if (option.TakenBy(program) && option.endsWithCommand)
      forms << QStringLiteral("%1 %2 %3 -- COMMAND [ARGS]...").arg(name, Text(option.name), Text(option.valueName));
  return forms;
}

// What each exit status means, for --help and the man page.
constexpr std::pair<int, std::string_view> ExitStatuses[] = {
    {ExitDone, "done: the answer was written, the command was carried out, or the window was closed"},
    {ExitRefused,
     "refused: a bad profile file, an unknown library entry, a value out of range (nothing was sent); "
     "or the answer could not be written"},
    {ExitBadArguments, "an unknown option, an option's value missing or bad, or options that don't go together"},
    {ExitNoWheelBase, "no wheel base was found"},
    {ExitNoAnswer, "the wheel base did not answer"},
};

// Pointers into the static table, in its order; they stay valid for the whole run.
std::vector<const TOption*> OptionsOf(TProgram program) {
  std::vector<const TOption*> taken;
  for (const TOption& option : Options)
    if (option.TakenBy(program)) taken.push_back(&option);
  return taken;
}

// "-platform NAME[:OPTIONS]," ... "-geometry GEOMETRY": a tag is never split between lines.
QStringList QtOptionList() {
  QStringList tags;
  // Each tag carries its own comma, so Wrapped moves it to the next line along with the tag; the
  // last tag's comma is then removed.
  for (const TQtOption& option : QtOptions) tags << QtTag(option) + QLatin1Char(',');
  tags.last().chop(1);
  return tags;
}

constexpr std::string_view QtNote =
    "Qt's own options are handed on to Qt when the window opens, written with one dash or two:";

// `words` after `start`, put into lines of at most HelpWidth columns (a longer word stands alone);
// the lines after the first start with `indent` spaces.
QString Wrapped(const QString& start, const QStringList& words, qsizetype indent) {
  // The column counts start's characters, so a start padded to the help column makes the first
  // line wrap at 79 just like the others.
  QString out = start;
  qsizetype column = start.size();
  bool lineHasWord = false;
  for (const QString& word : words) {
    // A break comes only after a word is already on the line. The first word after start, or after
    // a break, is always placed, which is how an over-long word gets a line to itself.
    if (lineHasWord && column + 1 + word.size() > HelpWidth) {
      // Example with indent 5: the new line starts at column 5, a 70-character word brings it to
      // 75, and a following 4-character word would make 80 > 79, so it breaks again.
      out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += QLatin1Char(' ');
      ++column;
    }
    out += word;
    column += word.size();
    lineHasWord = true;
  }
  return out + QLatin1Char('\n');
}

QString Wrapped(const QString& start, const QString& text, qsizetype indent) {
  // Runs of spaces collapse, because empty parts are dropped; line breaks inside text are not
  // treated as separators.
  return Wrapped(start, text.split(QLatin1Char(' '), Qt::SkipEmptyParts), indent);
}

// Text for man(7): backslashes and dashes escaped, and no line taken for a request.
QString Roff(const QString& text) {
  QString escaped = text;
  // Backslashes are escaped before dashes. The other order would turn each new "\-" into "\e-".
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
  // A line starting with '.' or '\'' would be read by roff as a request; the zero-width "\&" stops
  // that.
  if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\''))) escaped.prepend(QStringLiteral("\\&"));
  return escaped;
}

QString RoffTag(std::string_view name, std::string_view valueName) {
  QString tag = QStringLiteral("\\fB") + Roff(Text(name)) + QStringLiteral("\\fR");
  if (!valueName.empty()) tag += QStringLiteral(" \\fI") + Roff(Text(valueName)) + QStringLiteral("\\fR");
  return tag;
}

QString FunctionName(TProgram program) {
  // For example, "brevak-config" becomes "_brevak_config", the name of the completion function.
  return QLatin1Char('_') + ProgramName(program).replace(QLatin1Char('-'), QLatin1Char('_'));
}

}  // namespace

QString HelpText(TProgram program) {
  const TProgramText& text = ProgramText(program);
  const std::vector<const TOption*> options = OptionsOf(program);
  qsizetype tagWidth = 0;
  // Every option's description starts in the same column. For example, a longest tag
  // "--stream-rate N" (15 characters) gives helpColumn 2 + 15 + 2 = 19.
  for (const TOption* option : options) tagWidth = std::max(tagWidth, Tag(*option).size());
  const qsizetype helpColumn = 2 + tagWidth + 2;

  QString help;
  const QString usage = QStringLiteral("Usage: ");
  for (const QString& form : Synopses(program))
    help += (help.isEmpty() ? usage : QString(usage.size(), QLatin1Char(' '))) + form + QLatin1Char('\n');
  help += Wrapped({}, Text(text.description), 0) + QLatin1Char('\n');
  for (const TOption* option : options)
    help += Wrapped((QStringLiteral("  ") + Tag(*option)).leftJustified(helpColumn), HelpOf(*option), helpColumn);
  help += QLatin1Char('\n') + Wrapped({}, Text(QtNote), 0) + Wrapped(QStringLiteral("  "), QtOptionList(), 2);
  help += QStringLiteral("\nExit status:\n");
  for (const auto& [status, meaning] : ExitStatuses)
    help += Wrapped(QStringLiteral("  %1  ").arg(status), Text(meaning), 5);
  return help;
}

QString ManPage(TProgram program, const QString& version) {
  const TProgramText& text = ProgramText(program);
  const QString name = Roff(Text(text.name));
  // The date field of .TH is left empty. The program name is upper-cased, as man page titles
  // usually are.
  QString page = QStringLiteral(".TH %1 1 \"\" \"Brevak Configuration %2\" \"User Commands\"\n")
                     .arg(Roff(Text(text.name).toUpper()), Roff(version));
  // .nh turns off hyphenation so option names are never split at a line end.
  page += QStringLiteral(".nh\n");  // option names stay whole
  page += QStringLiteral(".SH NAME\n") + name + QStringLiteral(" \\- ") + Roff(Text(text.summary)) + QLatin1Char('\n');
  page += QStringLiteral(".SH SYNOPSIS\n.B ") + name + QStringLiteral("\n[\\fIOPTION\\fR]...\n");
  for (const TOption& option : Options)
    if (option.TakenBy(program) && option.endsWithCommand)
      page += QStringLiteral(".br\n.B ") + name + QLatin1Char(' ') + RoffTag(option.name, option.valueName) +
              QStringLiteral(" \\fB\\-\\-\\fR \\fICOMMAND\\fR [\\fIARGS\\fR]...\n");
  page += QStringLiteral(".SH DESCRIPTION\n") + Roff(Text(text.description)) + QLatin1Char('\n');
  page += QStringLiteral(".SH OPTIONS\n");
  for (const TOption* option : OptionsOf(program)) {
    page += QStringLiteral(".TP\n");
    if (!option->shortName.empty()) page += RoffTag(option->shortName, {}) + QStringLiteral(", ");
    page += RoffTag(option->name, option->valueName) + QLatin1Char('\n') + Roff(HelpOf(*option)) + QLatin1Char('\n');
  }
  page += QStringLiteral(".SH \"QT OPTIONS\"\n") + Roff(Text(QtNote)) + QLatin1Char('\n');
  QStringList tags;
  for (const TQtOption& option : QtOptions) tags << RoffTag(option.name, option.valueName);
  page += tags.join(QStringLiteral(",\n")) + QLatin1Char('\n');
  page += QStringLiteral(".SH \"EXIT STATUS\"\n");
  for (const auto& [status, meaning] : ExitStatuses)
    page += QStringLiteral(".TP\n.B %1\n").arg(status) + Roff(Text(meaning)) + QLatin1Char('\n');
  // This line goes only into the man page; --help does not print it.
  page += Roff(QStringLiteral("With --with-profile the status is COMMAND's (128 + the signal's number when a "
                              "signal ended it), or 2 when the command line was refused.")) +
          QLatin1Char('\n');
  return page;
}

QString BashCompletion(TProgram program) {
  const QString name = ProgramName(program);
  const QString function = FunctionName(program);
  QStringList words;
  QString valueCases;
  for (const TOption* option : OptionsOf(program)) {
    if (!option->shortName.empty()) words << Text(option->shortName);
    words << Text(option->name);
    // File and Profile values complete as file names. Number and Text values complete to nothing,
    // so option names are not offered where a value is due.
    if (option->value == TValueKind::File || option->value == TValueKind::Profile)
      valueCases += QStringLiteral("    %1)\n      compopt -o filenames 2>/dev/null\n"
                                   "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n      return ;;\n")
                        .arg(Text(option->name));
    else if (option->value == TValueKind::Number || option->value == TValueKind::Text)
      valueCases += QStringLiteral("    %1)\n      COMPREPLY=()\n      return ;;\n").arg(Text(option->name));
  }
  QString script = QStringLiteral("# bash completion for %1, made from its option table when it was built\n").arg(name);
  // The script gets cur from COMP_WORDS itself rather than from a helper library.
  script += function + QStringLiteral("() {\n  local cur=${COMP_WORDS[COMP_CWORD]}\n");
  // After "--" come a command and its arguments.
  script += QStringLiteral("  local i\n  for ((i = 1; i < COMP_CWORD; i++)); do\n"
                           "    if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
                           "      if ((COMP_CWORD == i + 1)); then mapfile -t COMPREPLY < <(compgen -c -- \"$cur\")\n"
                           "      else compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); fi\n"
                           "      return\n    fi\n  done\n");
  if (!valueCases.isEmpty())
    script += QStringLiteral("  case ${COMP_WORDS[COMP_CWORD-1]} in\n") + valueCases + QStringLiteral("  esac\n");
  // Reached only when no "--" came earlier and the previous word takes no value: the current word
  // is completed from all short and long option names.
  script += QStringLiteral("  mapfile -t COMPREPLY < <(compgen -W '%1' -- \"$cur\")\n}\n").arg(words.join(QLatin1Char(' ')));
  script += QStringLiteral("complete -F %1 %2\n").arg(function, name);
  return script;
}

}  // namespace brevak
