/*
 * Turns the Options table into the emulator's command-line parser, its --help text, a man(7) page
 * and a bash completion script, so all four list the same options in table order. ParseArguments
 * walks argv once, takes a value either after "=" or from the next argument, checks numbers
 * against each option's range and fills a TArguments that starts from the table's defaults. --help
 * and the man page share HelpOf, which adds a Number option's range and default to its text.
 * Wrapped lays that text out for a terminal, and Roff escapes it for man.
 */
#include "emulator/kernel/EmulatorOptions.h"

#include <charconv>
#include <sstream>

namespace brevak::emulator {

namespace {

// Column limit for --help lines, counting the indent.
constexpr size_t HelpWidth = 79;

// Exact, linear match on the long name, so abbreviations are refused and "-h" is handled by the
// caller; nullptr for an unknown name.
const TOption* Find(std::string_view name) {
  for (const TOption& option : Options)
    if (option.name == name) return &option;
  return nullptr;
}

// The option as the usage shows it, e.g. "--stream-rate N"; an option without a value shows its
// name alone.
std::string Tag(const TOption& option) {
  std::string tag(option.name);
  if (!option.valueName.empty()) tag += " " + std::string(option.valueName);
  return tag;
}

std::string HelpOf(const TOption& option) {
  std::string help(option.help);
  // For --stream-rate this gives its help followed by " (N: 0 to 2000, 500 unless given)".
  if (option.value == TValueKind::Number)
    help += " (" + std::string(option.valueName) + ": " + std::to_string(option.minimum) + " to " +
            std::to_string(option.maximum) + ", " + std::to_string(option.defaultValue) + " unless given)";
  return help;
}

// `text` in lines of at most HelpWidth columns, each after `indent` spaces.
std::string Wrapped(std::string_view text, size_t indent) {
  // Words are split on any whitespace, so the text's own line breaks and runs of spaces are not
  // kept.
  std::istringstream words{std::string(text)};
  std::string out(indent, ' '), word;
  size_t column = indent;
  bool first = true;
  while (words >> word) {
    // Breaks before a word that, with its space, would pass HelpWidth. The first word of a line is
    // always placed, so an overlong word overruns the width rather than looping.
    if (!first && column + 1 + word.size() > HelpWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  // Empty text still yields the indent and a newline.
  return out + "\n";
}

// man(7) text: a leading dot or quote would be a request; backslashes and dashes escaped.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // A dot or quote matters only at the start of a line, and \& is a zero-width character that
  // keeps roff from reading it as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

TParsed ParseArguments(int argc, const char* const argv[]) {
  TParsed parsed;
  TArguments& a = parsed.arguments;
  // argv[0], the program name, is skipped.
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::optional<std::string> value;
    // Only long options split at "=": "-h=x" stays whole and is unknown. "--replay=" gives an
    // empty value.
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
    }
    // "-h" is looked up by index, which relies on Options being in TOptionId order.
    const TOption* option = argument == "-h" ? &Options[size_t(TOptionId::Help)] : Find(argument);
    if (!option) return {a, "unknown option " + argument};
    if (option->value == TValueKind::None && value) return {a, argument + " takes no value"};
    // The next argument is taken as the value even if it looks like an option: "--replay --uhid"
    // reads a trace named "--uhid".
    if (option->value != TValueKind::None && !value) {
      if (i + 1 >= argc) return {a, argument + " needs a value (" + std::string(option->valueName) + ")"};
      value = argv[++i];
    }
    int number = 0;
    if (option->value == TValueKind::Number) {
      // The whole value must be digits in range: "12x", "" and " 5" are refused, as is "+5", which
      // from_chars does not accept.
      const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
      if (error != std::errc() || end != value->data() + value->size() || number < option->minimum ||
          number > option->maximum)
        return {a, argument + " takes a number from " + std::to_string(option->minimum) + " to " +
                       std::to_string(option->maximum) + ", not \"" + *value + "\""};
    }
    // A repeated option overwrites what an earlier one set.
    switch (option->id) {
      case TOptionId::Gadget: a.gadget = true; break;
      case TOptionId::Uhid: a.uhid = true; break;
      case TOptionId::Devices: {
        // --devices replaces the default of both devices. "wheel-base," yields just "wheel-base",
        // while ",shifter" yields an empty name and is refused.
        a.wheelBase = a.shifter = false;
        std::istringstream list(*value);
        for (std::string name; std::getline(list, name, ',');) {
          if (name == "wheel-base") a.wheelBase = true;
          else if (name == "shifter") a.shifter = true;
          else return {a, "--devices: no device \"" + name + "\" (wheel-base, shifter)"};
        }
        break;
      }
      case TOptionId::StreamRate: a.streamRate = number; break;
      case TOptionId::ShifterRate: a.shifterRate = number; break;
      case TOptionId::Replay: a.replay = *value; break;
      case TOptionId::ControlSocket: a.controlSocket = *value; break;
      case TOptionId::UnplugAfter: a.unplugAfter = number; break;
      case TOptionId::PlugAfter: a.plugAfter = number; break;
      case TOptionId::Version: a.version = true; break;
      case TOptionId::Help: a.help = true; break;
    }
  }
  // --help and --version skip the checks below, so either works alone.
  if (a.help || a.version) return parsed;
  // Exactly one of --gadget and --uhid: neither or both is an error.
  if (a.gadget == a.uhid) return {a, "say how to make the devices: --gadget or --uhid"};
  if (!a.wheelBase && !a.shifter) return {a, "--devices names no device"};
  return parsed;
}

std::string HelpText() {
  std::string text = "Usage: " + std::string(ProgramName) + " --gadget|--uhid [OPTION]...\n";
  text += Wrapped(Description, 0) + "\nOptions:\n";
  for (const TOption& option : Options) {
    text += "  " + Tag(option) + "\n";
    text += Wrapped(HelpOf(option), 6);
  }
  return text + "\n" + Wrapped(UhidNote, 0);
}

// .TH fields: title, section 1, an empty date, the source with its version, and the manual's name.
std::string ManPage(const std::string& version) {
  const std::string name(ProgramName);
  std::string page = ".TH " + Roff(name) + " 1 \"\" \"" + Roff(name) + " " + version + "\" \"User Commands\"\n";
  page += ".SH NAME\n" + Roff(name) + " \\- " + Roff(Summary) + "\n";
  page += ".SH SYNOPSIS\n.B " + Roff(name) + "\n\\fB\\-\\-gadget\\fR|\\fB\\-\\-uhid\\fR [\\fIOPTION\\fR]...\n";
  page += ".SH DESCRIPTION\n" + Roff(Description) + "\n.SH OPTIONS\n";
  for (const TOption& option : Options) {
    page += ".TP\n.B " + Roff(option.name);
    if (!option.valueName.empty()) page += " \\fI" + Roff(option.valueName) + "\\fR";
    page += "\n" + Roff(HelpOf(option)) + "\n";
  }
  page += ".SH NOTES\n" + Roff(UhidNote) + "\n";
  page += ".SH SEE ALSO\n.BR brevak\\-config (1)\n";
  return page;
}

// Options taking a File join into a case pattern such as "--replay|--control-socket", after which
// bash completes file names. After --devices it offers the device lists; elsewhere it offers the
// option names.
std::string BashCompletion() {
  std::string names, files;
  for (const TOption& option : Options) {
    names += (names.empty() ? "" : " ") + std::string(option.name);
    if (option.value == TValueKind::File) files += (files.empty() ? "" : "|") + std::string(option.name);
  }
  const std::string function = "_brevak_device_emulator";
  return "# bash completion for " + std::string(ProgramName) + "\n" + function + "() {\n" +
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n" +
         "  case $prev in\n    " + files + ") COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n" +
         "    --devices) COMPREPLY=($(compgen -W \"wheel-base shifter wheel-base,shifter\" -- \"$cur\")); return;;\n" +
         "  esac\n  COMPREPLY=($(compgen -W \"" + names + "\" -- \"$cur\"))\n}\ncomplete -F " + function + " " +
         std::string(ProgramName) + "\n";
}

}  // namespace brevak::emulator
