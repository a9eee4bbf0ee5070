#!/usr/bin/python3
"""Walks the program's accessibility tree through AT-SPI, as a screen reader sees it.

names: every tab and dialog; fails on an interactive control that is unnamed, or named like
       another control on the same page.
keys:  moves a grid line with the arrow keys and presses Apply with the keyboard alone.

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
    for _ in range(presses):
        target = find(window, lambda a: showing(a) and pred(a))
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
        problems = names(app) if mode == "names" else keys(app)
        for p in problems:
            print(p)
        return 1 if problems else 0
    finally:
        child.terminate()
        child.wait(10)


if __name__ == "__main__":
    sys.exit(main())
