#!/usr/bin/python3
"""Walks the program's accessibility tree through AT-SPI, as a screen reader sees it.

names:   every tab and dialog; fails on an interactive control that is unnamed, or named like
         another control on the same page.
keys:    moves a grid line with the arrow keys and presses Apply with the keyboard alone.
windows: every other window (the profile library with its game rules, the name dialog, Compare,
         an import, Live telemetry, the guide) read as names does, with its role and its tables'
         cells; Tab leaves every table; Ctrl+Tab goes over every page and never to a hidden one;
         the Game Effects panel's header comes before its contents; a changed row says so in words.

Run inside dbus-run-session with the accessibility bus up (see run.sh); the program's path is the
first argument."""

import os
import subprocess
import sys
import time

import gi
import gi.repository.GLib

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

INTERACTIVE = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.COMBO_BOX, Atspi.Role.SPIN_BUTTON, Atspi.Role.SLIDER, Atspi.Role.TEXT, Atspi.Role.ENTRY,
    Atspi.Role.PASSWORD_TEXT, Atspi.Role.PAGE_TAB, Atspi.Role.LIST,
}
# Containers whose name a screen reader speaks when the focus enters them.
CONTEXT = {Atspi.Role.PANEL, Atspi.Role.CHECK_BOX}


def nocache(acc):
    # Without a main loop the library's cache goes stale: ask the program every time.
    if acc.get_role() in (Atspi.Role.APPLICATION, Atspi.Role.DESKTOP_FRAME):
        acc.set_cache_mask(Atspi.Cache.NONE)
    return acc


def children(acc):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            yield nocache(child)


def states(acc):
    return acc.get_state_set()


def showing(acc):
    return states(acc).contains(Atspi.StateType.SHOWING)


def label_of(acc):
    """What a screen reader reads for the control: its name, or the label it is labelled by."""
    for relation in acc.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets():
            return relation.get_target(0).get_name()
    return ""


def spoken_name(acc):
    # A combo box's name on this platform is its value: what names it is the label it is labelled
    # by, or where no label stands beside it, its description.
    if acc.get_role() == Atspi.Role.COMBO_BOX:
        return label_of(acc) or acc.get_description()
    return acc.get_name() or label_of(acc)


def interactive(root, context=False):
    """The showing, interactive controls under root, not descending into a combo's popup; with
    context, each with the names of the panels around it, as a screen reader says them."""
    found = []
    stack = [(root, ())]
    while stack:
        acc, around = stack.pop()
        if not showing(acc):
            continue
        role = acc.get_role()
        if role in INTERACTIVE and not (role == Atspi.Role.TEXT and not states(acc).contains(Atspi.StateType.EDITABLE)):
            found.append((acc, around) if context else acc)
        if role in (Atspi.Role.COMBO_BOX, Atspi.Role.SCROLL_BAR):
            continue
        inner = around + (acc.get_name(),) if role in CONTEXT and acc.get_name() else around
        stack.extend((child, inner) for child in children(acc))
    return found


def find(root, pred):
    stack = [root]
    while stack:
        acc = stack.pop()
        if pred(acc):
            return acc
        stack.extend(children(acc))
    return None


def press(acc):
    """Presses acc. An item that opens a modal dialog answers only once the dialog closes, so a
    missing reply is not a failure: the dialog is up and the program answers from inside it."""
    for i in range(acc.get_n_actions()):
        if acc.get_action_name(i) in ("press", "click", "Press", "toggle", "Toggle"):
            break
    else:
        i = 0
    try:
        acc.do_action(i)
    except gi.repository.GLib.GError:
        pass


def wait_for(what, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = what()
        if result:
            return result
        time.sleep(0.1)
    return None


def find_app(pid):
    desktop = nocache(Atspi.get_desktop(0))
    for app in children(desktop):
        if app.get_process_id() == pid:
            return app
    return None


def check_page(where, root, problems):
    """Every interactive control has a name, and no two read alike with the panels around them
    ("PWM, Mode" and "PID Controller, Mode" are told apart; four "User Effects, Force" are not)."""
    seen = {}
    for acc, around in interactive(root, context=True):
        name = spoken_name(acc).strip()
        role = acc.get_role_name()
        if not name:
            problems.append(f"{where}: unnamed {role} in {' › '.join(around) or 'the window'}")
            continue
        spoken = " › ".join(around + (name,))
        if spoken.casefold() in seen:
            problems.append(f"{where}: two controls read as \"{spoken}\" ({seen[spoken.casefold()]}, {role})")
        seen[spoken.casefold()] = role


def windows(app):
    return [w for w in children(app) if showing(w)]


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def names(app):
    problems = []
    window = wait_for(lambda: next((w for w in windows(app) if w.get_role() == Atspi.Role.FRAME), None))
    tabs = [t for t in interactive(window) if t.get_role() == Atspi.Role.PAGE_TAB]
    if not tabs:
        return ["the window shows no tabs"]
    for tab in tabs:
        press(tab)
        time.sleep(0.3)
        # A tab the bar doesn't show must not be found either: it would lead to an empty page.
        if all(a.get_role() == Atspi.Role.PAGE_TAB for a in interactive(window)):
            problems.append(f"tab \"{tab.get_name()}\" leads to a page with nothing on it")
        check_page(f"tab \"{tab.get_name()}\"", window, problems)
    for item in ("Preferences", "Help", "Device access…"):
        menu_item = find(window, lambda a: a.get_role() == Atspi.Role.MENU_ITEM and a.get_child_count() == 0 and a.get_name() == item)
        if menu_item is None:
            continue
        before = len(windows(app))
        press(menu_item)
        dialog = wait_for(lambda: len(windows(app)) > before and windows(app)[-1], 5)
        if not dialog:
            problems.append(f"\"{item}\" opened no window")
            continue
        check_page(f"dialog \"{dialog.get_name()}\"", dialog, problems)
        key("Escape")
        if not wait_for(lambda: len(windows(app)) == before, 5):
            problems.append(f"dialog \"{dialog.get_name()}\" did not close with Escape")
    return problems


def focused(acc):
    return states(acc).contains(Atspi.StateType.FOCUSED)


def tab_to(window, pred, presses=120):
    """Presses Tab until the control pred picks has the focus; that control, or None."""
    target = None
    for i in range(presses):
        # Looked for again now and then: a control may show only once the focus is near it.
        if target is None or i % 10 == 0:
            target = find(window, lambda a: showing(a) and pred(a)) or target
        if target is not None and focused(target):
            return target
        key("Tab")
        time.sleep(0.05)
    return None


def status_text(window):
    bar = find(window, lambda a: a.get_role() == Atspi.Role.STATUS_BAR)
    return " ".join(c.get_name() for c in children(bar)) if bar else ""


def keys(app):
    problems = []
    window = wait_for(lambda: next((w for w in windows(app) if w.get_role() == Atspi.Role.FRAME), None))
    # No window manager runs here: the window gets the keyboard by hand.
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.get_process_id()),
                    "--name", ".", "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)
    shifter = next(t for t in interactive(window) if t.get_role() == Atspi.Role.PAGE_TAB and t.get_name() == "Shifter")
    press(shifter)
    line = tab_to(window, lambda a: a.get_name() == "Grid line Y1")
    if line is None:
        return ["Tab never reached grid line Y1"]
    start = line.get_description()
    key("Up")
    key("shift+Up")
    moved = wait_for(lambda: line.get_description() != start and line.get_description(), 5)
    want = start.rsplit(" ", 1)[0] + " " + str(int(start.rsplit(" ", 1)[1]) - 1 - 10)
    if moved != want:
        problems.append(f"grid line Y1 after Up and Shift+Up: \"{moved}\", not \"{want}\"")

    # Back to the Base tab from inside the Shifter tab: Hardware, then Base.
    key("ctrl+shift+Tab")
    key("ctrl+shift+Tab")
    apply = tab_to(window, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON and a.get_name() == "Apply")
    if apply is None:
        return problems + ["Tab never reached Apply"]
    key("space")
    # The last record Apply sends is the user effects'; the status bar reads its delivery.
    after = wait_for(lambda: "[User effect]Data successfully sent" in status_text(window) and status_text(window), 5)
    if not after:
        problems.append(f"Apply pressed with the space bar sent nothing; the status bar reads \"{status_text(window)}\"")
    return problems


WINDOW_ROLES = {Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.WINDOW}
# Tables none of whose cells is blank.
FILLED_TABLES = {"Game rules"}
ENTRIES = (f"a11y walk {os.getpid()} A", f"a11y walk {os.getpid()} B")


def remove_entries(program):
    """The library entries this run saved, from wherever the program keeps its library: beside it,
    or, run as root, in root's own data folder."""
    folders = [os.path.join(os.path.dirname(program), "profiles"),
               os.path.join(os.path.expanduser("~root"), ".local", "share", os.path.basename(program), "profiles")]
    for folder in folders:
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if name.startswith(f"a11y walk {os.getpid()} "):
                    os.remove(os.path.join(folder, name))
# What Qt reports as focused besides the control that has the keyboard: the current page tab and
# the containers around it.
NOT_CONTROLS = {Atspi.Role.PAGE_TAB, Atspi.Role.PAGE_TAB_LIST, Atspi.Role.FILLER, Atspi.Role.PANEL,
                Atspi.Role.SCROLL_PANE, Atspi.Role.LAYERED_PANE, Atspi.Role.VIEWPORT} | WINDOW_ROLES


def focus_in(root):
    """The control that has the keyboard focus under root, or None. A table's current cell reads as
    focused whether or not the table has the focus: it counts only inside a focused table."""
    found = None
    stack = [root]
    while stack:
        acc = stack.pop()
        if not showing(acc):
            continue
        role = acc.get_role()
        if focused(acc) and role not in NOT_CONTROLS:
            found = acc
        if role == Atspi.Role.COMBO_BOX or (role == Atspi.Role.TABLE and not focused(acc)):
            continue
        stack.extend(children(acc))
    return found


class FocusWatch:
    """Follows the focus as a screen reader does, by its events: a table's cell editor is in no
    walk of the tree, but the focus goes to it."""

    def __init__(self):
        self.last = None
        self.listener = Atspi.EventListener.new(self.focused)
        self.listener.register("object:state-changed:focused")

    def focused(self, event):
        if event.detail1:
            self.last = event.source

    def after(self, seconds=1.0):
        """The control focused last, once the events of the next seconds are in."""
        context = gi.repository.GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)
        return self.last


def described(acc):
    return f"{acc.get_role_name()} \"{spoken_name(acc)}\"" if acc else "nothing"


def in_table(acc, table_name):
    """Whether acc is the table named table_name or one of its cells."""
    for node in (acc, acc.get_parent() if acc else None):
        if node is not None and node.get_role() == Atspi.Role.TABLE and node.get_name() == table_name:
            return True
    return False


def focus_window(title):
    """Gives the keyboard to the program's window whose title starts with title (no window manager
    runs here)."""
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title, "windowfocus", "--sync"],
                   check=True, stdout=subprocess.DEVNULL, timeout=15)
    time.sleep(0.2)


def open_from_menu(app, window, item):
    before = len(windows(app))
    menu_item = find(window, lambda a: a.get_role() == Atspi.Role.MENU_ITEM and a.get_child_count() == 0 and a.get_name() == item)
    press(menu_item)
    return wait_for(lambda: len(windows(app)) > before and windows(app)[-1], 10)


def new_window(app, before):
    return wait_for(lambda: len(windows(app)) > before and windows(app)[-1], 10)


def check_window(where, win, problems):
    """Its role, the names of its controls, and a name for every table and every cell of it."""
    if win.get_role() not in WINDOW_ROLES:
        problems.append(f"{where} is exposed as a {win.get_role_name()}, not as a window")
    check_page(where, win, problems)
    stack = [win]
    while stack:
        acc = stack.pop()
        if not showing(acc):
            continue
        role = acc.get_role()
        if role == Atspi.Role.TABLE and not acc.get_name():
            problems.append(f"{where}: a table has no name")
        # A cell may be blank (an entry without a note); one that holds a choice or a check may not.
        if role == Atspi.Role.TABLE_CELL and not acc.get_name().strip() and (
                states(acc).contains(Atspi.StateType.CHECKABLE) or acc.get_parent().get_name() in FILLED_TABLES):
            problems.append(f"{where}: a cell of table \"{acc.get_parent().get_name()}\" has no name")
        if role != Atspi.Role.COMBO_BOX:
            stack.extend(children(acc))


def tab_leaves_table(where, window, table_name, problems, reaches=()):
    """Tab and Shift+Tab each leave the table at the first press; Tab goes on to every control
    named in reaches."""
    if tab_to(window, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == table_name, 60) is None:
        problems.append(f"{where}: Tab never reached table \"{table_name}\"")
        return
    for keys_, way in (("Tab", "Tab"), ("shift+Tab", "Shift+Tab")):
        key(keys_)
        time.sleep(0.2)
        if in_table(focus_in(window), table_name):
            problems.append(f"{where}: {way} stays in table \"{table_name}\" (a Tab trap)")
            return
        tab_to(window, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == table_name, 60)
    met = set()
    for _ in range(3 * len(reaches) + 6):
        key("Tab")
        time.sleep(0.05)
        acc = focus_in(window)
        if acc is not None:
            met.add(spoken_name(acc))
    missing = [name for name in reaches if name not in met]
    if missing:
        problems.append(f"{where}: Tab from table \"{table_name}\" never reaches {', '.join(missing)}")


def selected_page(window):
    tab = find(window, lambda a: a.get_role() == Atspi.Role.PAGE_TAB and states(a).contains(Atspi.StateType.SELECTED))
    return tab


def pages_by_ctrl_tab(where, window, problems):
    """Ctrl+Tab from the page shown goes to each page whose tab shows, in turn, and back."""
    bar = find(window, lambda a: a.get_role() == Atspi.Role.PAGE_TAB_LIST and showing(a))
    shown = [t.get_name() for t in children(bar) if showing(t)] if bar else []
    start = selected_page(window)
    if start is None or not shown:
        problems.append(f"{where}: no page tab is selected")
        return
    order = shown[shown.index(start.get_name()):] + shown[:shown.index(start.get_name())]
    met = []
    for _ in order:
        key("ctrl+Tab")
        time.sleep(0.3)
        tab = selected_page(window)
        if tab is None or not showing(tab):
            problems.append(f"{where}: Ctrl+Tab went to a page whose tab is hidden ({tab.get_name() if tab else 'none'})")
            return
        met.append(tab.get_name())
    if met != order[1:] + order[:1]:
        problems.append(f"{where}: Ctrl+Tab went over {met}, not {order[1:] + order[:1]}")


def expander_before_its_contents(window, problems):
    """On the Base tab, the Game Effects panel's header comes before what it expands to."""
    header = tab_to(window, lambda a: a.get_role() in (Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON)
                    and a.get_name() == "Game Effects")
    if header is None:
        problems.append("Tab never reached the Game Effects panel's header")
        return
    panel = header.get_parent()

    def inside(acc):
        while acc is not None:
            if acc.get_parent() == panel and acc != header:
                return True
            acc = acc.get_parent()
        return False
    key("space")  # expands it
    time.sleep(0.3)
    key("Tab")
    time.sleep(0.2)
    after = focus_in(window)
    key("shift+Tab")
    key("shift+Tab")
    time.sleep(0.2)
    before = focus_in(window)
    if not inside(after):
        problems.append(f"Tab from the expanded Game Effects header goes to {described(after)}, not into the panel")
    if inside(before):
        problems.append(f"Game Effects: {described(before)} of the panel comes before its header in Tab order")
    press(header)  # rolled up again
    time.sleep(0.3)


def shifter_grid(window, problems):
    """The grid lines are sliders with a value and the bounds a drag keeps to; every picture is named."""
    press(next(t for t in interactive(window) if t.get_role() == Atspi.Role.PAGE_TAB and t.get_name() == "Shifter"))
    time.sleep(0.5)
    line = wait_for(lambda: find(window, lambda a: showing(a) and a.get_name() == "Grid line Y1"), 5)
    if line is None or line.get_role() != Atspi.Role.SLIDER:
        problems.append(f"the grid line Y1 is {described(line)}, not a slider")
    elif not line.get_minimum_value() < line.get_current_value() < line.get_maximum_value():
        problems.append(f"the grid line Y1 reads {line.get_current_value()} between {line.get_minimum_value()} "
                        f"and {line.get_maximum_value()}")
    unnamed = [a for a in [find(window, lambda a: showing(a) and a.get_role() == Atspi.Role.IMAGE and not a.get_name())]
               if a is not None]
    if unnamed:
        problems.append("the Shifter tab shows an unnamed picture")
    press(next(t for t in interactive(window) if t.get_role() == Atspi.Role.PAGE_TAB and t.get_name() == "Base"))
    time.sleep(0.3)


def library_windows(app, window, problems):
    library = open_from_menu(app, window, "Profile library…")
    if not library:
        return ["File › Profile library… opened no window"]
    focus_window("Profile library")
    # Two entries, saved through the name dialog by the keyboard alone. Run as root, the program
    # keeps its library in root's own folder whatever HOME says: the names are this run's alone,
    # and main() takes the entries away again.
    for name in ENTRIES:
        tab_to(library, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON and a.get_name() == "Save current settings…")
        before = len(windows(app))
        key("space")
        dialog = new_window(app, before)
        if not dialog:
            return problems + ["Save current settings… asked for no name"]
        check_window(f"dialog \"{dialog.get_name()}\"", dialog, problems)
        focus_window(dialog.get_name())
        subprocess.run(["xdotool", "type", "--delay", "20", name], check=True)
        key("Return")
        if not wait_for(lambda: len(windows(app)) == before, 5):
            return problems + ["the name dialog did not close with Enter"]
    if not wait_for(lambda: find(library, lambda a: a.get_role() == Atspi.Role.TABLE_CELL and a.get_name() == ENTRIES[-1]), 10):
        return problems + ["the entries saved never showed in the library"]
    focus_window("Profile library")
    check_window("the profile library", library, problems)
    tab_leaves_table("the profile library", library, "Library entries", problems,
                     ("Rename…", "Duplicate", "Delete", "Import a file…", "Export…", "Compare", "Apply to wheel base",
                      "Store in slot"))

    # From inside the table, Ctrl+Tab goes to the Game rules page.
    tab_to(library, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == "Library entries", 60)
    pages_by_ctrl_tab("the profile library", library, problems)
    key("ctrl+Tab")
    time.sleep(0.5)
    if (selected_page(library) or library).get_name() != "Game rules":
        return problems + ["Ctrl+Tab from the entries did not reach the Game rules page"]
    # Two rules, typed in (the rules file is left alone).
    for pattern in ("rally*", "gt*"):
        tab_to(library, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON and a.get_name() == "Add rule")
        key("space")
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "20", pattern], check=True)
        key("Return")
    check_window("the library's Game rules", library, problems)
    # A new rule goes back when its game ends: its check cell is ticked, and named.
    restore = find(library, lambda a: a.get_role() == Atspi.Role.TABLE_CELL and showing(a)
                   and states(a).contains(Atspi.StateType.CHECKED))
    if restore is None or not restore.get_name():
        problems.append("Game rules: the \"Go back when it ends\" cells are no named check cells")
    tab_leaves_table("the library's Game rules", library, "Game rules", problems, ("Add rule", "Save rules"))
    # A Match cell's drop-down, opened with F2.
    tab_to(library, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == "Game rules", 60)
    watch = FocusWatch()
    key("Home")
    key("Right")
    key("F2")
    choices = watch.after()
    if choices is None or choices.get_role() != Atspi.Role.COMBO_BOX or not spoken_name(choices):
        problems.append(f"Game rules: F2 on a Match cell gives {described(choices)}, not a named drop-down")
    key("Escape")

    # Compare the two entries: a window of its own, whose rows say in words whether they change.
    key("ctrl+shift+Tab")
    time.sleep(0.3)
    tab_to(library, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == "Library entries", 60)
    key("Home")
    key("shift+Down")
    tab_to(library, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON and a.get_name() == "Compare")
    before = len(windows(app))
    key("space")
    compare = new_window(app, before)
    if not compare:
        return problems + ["Compare opened no window"]
    focus_window("Compare")
    difference_window("Compare", compare, problems)
    key("Escape")
    wait_for(lambda: len(windows(app)) == before, 5)
    return problems


def difference_window(where, win, problems):
    check_window(where, win, problems)
    words = [c for c in children(find(win, lambda a: a.get_role() == Atspi.Role.TABLE and a.get_name() == "Changes") or win)
             if c.get_role() == Atspi.Role.TABLE_CELL and c.get_name() in ("changed", "same")]
    if not words:
        problems.append(f"{where}: a changed row is told by its colour and weight alone")
    tab_leaves_table(where, win, "Changes", problems)


def file_dialog(app, window, item, path):
    """Answers the file dialog of the menu item with path."""
    focus_window("Brevak Configuration")
    before = len(windows(app))
    menu_item = find(window, lambda a: a.get_role() == Atspi.Role.MENU_ITEM and a.get_child_count() == 0 and a.get_name() == item)
    press(menu_item)
    if not new_window(app, before):
        return False
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "10", path], check=True)
    key("Return")
    return True


def other_windows(app):
    problems = []
    window = wait_for(lambda: next((w for w in windows(app) if w.get_role() == Atspi.Role.FRAME), None))
    focus_window("Brevak Configuration")
    pages_by_ctrl_tab("the main window", window, problems)
    expander_before_its_contents(window, problems)
    shifter_grid(window, problems)
    problems += library_windows(app, window, [])

    # An import: its table of changes, as Compare's.
    profile = os.path.join(os.environ["HOME"], "exported.json")
    if file_dialog(app, window, "Export profile…", profile) and wait_for(lambda: os.path.exists(profile), 10):
        before = len(windows(app))
        if file_dialog(app, window, "Import profile…", profile):
            imported = wait_for(lambda: next((w for w in windows(app) if w.get_name() == "Import profile"), None), 10)
            if imported:
                focus_window("Import profile")
                difference_window("the import", imported, problems)
                key("Escape")
                wait_for(lambda: len(windows(app)) <= before, 5)
            else:
                problems.append("File › Import profile… showed no table of changes")
    else:
        problems.append("File › Export profile… wrote no file")

    # Live telemetry: a window, and its plots' cursor moved by the keyboard.
    telemetry = open_from_menu(app, window, "Live telemetry")
    if not telemetry:
        return problems + ["View › Live telemetry opened no window"]
    focus_window("Live telemetry")
    check_window("Live telemetry", telemetry, problems)
    if tab_to(telemetry, lambda a: a.get_name() == "Steering (degrees)") is None:
        problems.append("Live telemetry: Tab never reaches a plot")
    else:
        key("Left")
        if not wait_for(lambda: find(telemetry, lambda a: a.get_name().startswith("Cursor at")), 5):
            problems.append("Live telemetry: Left on a plot puts no cursor on it")
    key("Escape")

    # The guide: a text view, gone through by heading and by line.
    guide = open_from_menu(app, window, "Help")
    if not guide:
        return problems + ["Help › Help opened no window"]
    focus_window("Brevak Configuration help")
    check_window("the guide", guide, problems)
    text = find(guide, lambda a: a.get_name() == "Guide")
    if text is None or text.get_role() != Atspi.Role.TEXT:
        problems.append(f"the guide is {described(text)}, not a text view")
        return problems
    contents = tab_to(guide, lambda a: a.get_role() == Atspi.Role.LIST and a.get_name() == "Contents")
    if contents is None:
        return problems + ["the guide: Tab never reaches its contents"]
    # Up from the last heading to "Files and folders", wherever the guide puts it.
    headings = [contents.get_child_at_index(i).get_name().strip() for i in range(contents.get_child_count())]
    if "Files and folders" not in headings:
        return problems + ["the guide: its contents have no heading \"Files and folders\""]
    key("End")
    for _ in range(len(headings) - 1 - headings.index("Files and folders")):
        key("Up")
    watch = FocusWatch()
    key("Return")
    text = watch.after()
    if text is None or text.get_role() != Atspi.Role.TEXT:
        return problems + [f"the guide: Enter on a heading puts the focus on {described(text)}, not on the text"]

    def caret_line():
        # The bridge answers the older of the two calls for a line of text.
        return text.get_text_at_offset(text.get_caret_offset(), Atspi.TextBoundaryType.LINE_START).content.strip()
    line = caret_line()
    if line != "Files and folders":
        problems.append(f"the guide: Enter on the heading \"Files and folders\" puts the caret on \"{line}\"")
    key("Down")
    time.sleep(0.3)
    following = caret_line()
    if not following or following == line:
        problems.append("the guide: Down does not move the caret to the next line")
    return problems


def main():
    program = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else "names"
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")

    child = subprocess.Popen([program], env=env)
    try:
        app = wait_for(lambda: find_app(child.pid))
        if app is None:
            print("the program never appeared on the accessibility bus")
            return 1
        problems = {"names": names, "keys": keys, "windows": other_windows}[mode](app)
        for p in problems:
            print(p)
        return 1 if problems else 0
    finally:
        child.terminate()
        child.wait(10)
        if mode == "windows":
            remove_entries(program)


if __name__ == "__main__":
    sys.exit(main())
