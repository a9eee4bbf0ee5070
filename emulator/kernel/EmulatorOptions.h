/*
 * Declares the emulator's options as one constexpr table, and the TArguments that parsing fills
 * from it. Each TOption pairs an id with its name, the kind of value it takes, the range and
 * default of a number, and its help text. The parser, help, man page and completion walk this
 * table. TArguments reads its defaults from the table by id, so a default changed here reaches
 * both the parsed values and the help.
 */
#pragma once
// The options of brevak-device-emulator, in one table: the parser, --help, the man page and the
// bash completion are all made from it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brevak::emulator {

// Options[size_t(id)] is used to find an entry, so this order must match the order of Options.
enum class TOptionId { Gadget, Uhid, Devices, StreamRate, ShifterRate, Replay, ControlSocket, UnplugAfter, PlugAfter, Version, Help };
// None takes no value. Number is parsed and range-checked. File makes the completion offer file
// names. Text is passed on as given.
enum class TValueKind { None, Number, File, Text };

// Members default so the designated initializers in Options can leave out what an option doesn't
// use, e.g. the range of a flag.
struct TOption {
  TOptionId id = TOptionId::Help;
  std::string_view name = {};
  TValueKind value = TValueKind::None;
  std::string_view valueName = {};
  // Used only for Number options. Every minimum in the table is left at 0, so 0 is always
  // accepted; each help text says what 0 means.
  int minimum = 0, maximum = 0, defaultValue = 0;
  std::string_view help = {};
};

// Used in the usage line, the man page's title and name, and the completion's complete command.
inline constexpr std::string_view ProgramName = "brevak-device-emulator";
inline constexpr std::string_view Summary = "the emulated Brevak wheel base and shifter as real HID devices";
inline constexpr std::string_view Description =
    "Puts the emulated wheel base (its command interface, which is also the game's joystick, and its second "
    "interface) and the emulated shifter on this machine's kernel as HID devices, so that brevak-config, games "
    "and any other program find them as they would find the hardware. The devices answer every request as the "
    "demo's do. The wheel turns and streams its figures, the shifter's stick goes through the gears. SIGUSR1 "
    "unplugs the devices, the next SIGUSR1 plugs them in again. SIGTERM or SIGINT ends it; everything it made "
    "in the kernel goes with it. Needs root.";
inline constexpr std::string_view UhidNote =
    "With --uhid the devices have no USB parent: programs see no interface numbers (brevak-config lists both of "
    "the wheel base's interfaces as interface -1 and tells them apart by their report sizes, as it does anyway), "
    "and udev rules that match USB attributes such as ATTRS{idVendor} don't apply; the rule brevak-config ships "
    "also matches the HID device's name (0003:6699:...), so the signed-in user can open them all the same.";

// The size 11 matches the number of TOptionId values, and each entry sits at its id's index.
inline constexpr std::array<TOption, 11> Options{{
    {.id = TOptionId::Gadget,
     .name = "--gadget",
     .help = "make the devices USB HID gadgets through configfs (modules libcomposite and usb_f_hid), one per free "
             "USB device controller; dummy_hcd (modprobe dummy_hcd num=2) plugs them into this machine"},
    {.id = TOptionId::Uhid,
     .name = "--uhid",
     .help = "make the devices through /dev/uhid (module uhid), which every desktop Linux has"},
    {.id = TOptionId::Devices,
     .name = "--devices",
     .value = TValueKind::Text,
     .valueName = "LIST",
     .help = "which devices: wheel-base, shifter, or both separated by a comma (both unless given)"},
    {.id = TOptionId::StreamRate,
     .name = "--stream-rate",
     .value = TValueKind::Number,
     .valueName = "N",
     .maximum = 2000,
     .defaultValue = 500,
     .help = "the wheel base's reports a second, joystick reports and statistics together (each kind on an "
             "interface of its own); 0: it sends none of its own"},
    {.id = TOptionId::ShifterRate,
     .name = "--shifter-rate",
     .value = TValueKind::Number,
     .valueName = "N",
     .maximum = 1000,
     .help = "the shifter's position reports a second, asked for or not; 0: only while the program asks, and a "
             "driver works the stick"},
    {.id = TOptionId::Replay,
     .name = "--replay",
     .value = TValueKind::File,
     .valueName = "TRACE",
     .help = "play a protocol trace's input reports through the devices at the pace they were read; the devices "
             "send nothing of their own"},
    {.id = TOptionId::ControlSocket,
     .name = "--control-socket",
     .value = TValueKind::File,
     .valueName = "PATH",
     .help = "listen on a Unix socket for the lines \"unplug [DEVICE]\", \"plug [DEVICE]\" and \"counts\", "
             "each answered with one line"},
    {.id = TOptionId::UnplugAfter,
     .name = "--unplug-after",
     .value = TValueKind::Number,
     .valueName = "SECONDS",
     .maximum = 86400,
     .help = "unplug the devices that many seconds after the start; 0: never"},
    {.id = TOptionId::PlugAfter,
     .name = "--plug-after",
     .value = TValueKind::Number,
     .valueName = "SECONDS",
     .maximum = 86400,
     .defaultValue = 5,
     .help = "with --unplug-after: plug them in again that many seconds later; 0: they stay out"},
    {.id = TOptionId::Version, .name = "--version", .help = "show the version"},
    {.id = TOptionId::Help, .name = "--help", .help = "show the usage and the options"},
}};

// Both devices are on unless --devices says otherwise. unplugAfter 0 means never.
struct TArguments {
  bool gadget = false, uhid = false, version = false, help = false;
  bool wheelBase = true, shifter = true;
  // These read the table's defaultValue by id: 500, 0 and 5 as the table stands.
  int streamRate = Options[size_t(TOptionId::StreamRate)].defaultValue;
  int shifterRate = Options[size_t(TOptionId::ShifterRate)].defaultValue;
  int unplugAfter = 0;
  int plugAfter = Options[size_t(TOptionId::PlugAfter)].defaultValue;
  // Empty unless --replay or --control-socket was given.
  std::optional<std::string> replay, controlSocket;
};

// The arguments (argv[1..]) parsed, or a one-line error.
struct TParsed {
  // On an error these hold what was parsed before the failing argument.
  TArguments arguments;
  // Empty on success, otherwise one line naming the bad argument.
  std::string error;
};
// argv must hold argc entries.
TParsed ParseArguments(int argc, const char* const argv[]);

// Ends with the note on --uhid.
std::string HelpText();
std::string ManPage(const std::string& version);
std::string BashCompletion();

}  // namespace brevak::emulator
