#!/usr/bin/python3
"""Prints, as JSON, every control of a running program that takes the keyboard's focus and is showing, with the
role, name, placeholder and value that a screen reader gets for it over AT-SPI; with --focused, only the one that has
the focus (or null)."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def value(accessible):
    """What the control holds: a field's text, a number's value, or a list's chosen entry."""
    interfaces = accessible.get_interfaces()
    if "Text" in interfaces:
        text = Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible)) or ""
        if text.strip():
            return text
    if "Value" in interfaces:
        number = Atspi.Value.get_current_value(accessible)
        text = Atspi.Value.get_text(accessible) if hasattr(Atspi.Value, "get_text") else ""
        return text or ("%g" % number)
    if accessible.get_role() == Atspi.Role.COMBO_BOX:
        return next(iter(chosen(accessible)), "")
    return ""


def chosen(accessible, depth=0):
    for index in range(accessible.get_child_count() if depth < 4 else 0):
        child = accessible.get_child_at_index(index)
        if child is None:
            continue
        if child.get_state_set().contains(Atspi.StateType.SELECTED):
            yield child.get_name() or ""
        yield from chosen(child, depth + 1)


def controls(accessible, depth=0):
    if depth > 80:
        return
    states = accessible.get_state_set()
    if states.contains(Atspi.StateType.FOCUSABLE) and states.contains(Atspi.StateType.SHOWING):
        attributes = accessible.get_attributes() or {}
        yield {
            "role": accessible.get_role_name(),
            "name": accessible.get_name() or "",
            "description": accessible.get_description() or "",
            "placeholder": attributes.get("placeholder-text", ""),
            "value": value(accessible),
            "focused": states.contains(Atspi.StateType.FOCUSED),
        }
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield from controls(child, depth + 1)


def main(program, focused=False):
    desktop = Atspi.get_desktop(0)
    found = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == program:
            found.extend(controls(application))
    if focused:
        # The document holds the focus too: the one inside it is the deepest, and comes last.
        json.dump(next((control for control in reversed(found) if control["focused"]), None), sys.stdout)
    else:
        json.dump(found, sys.stdout)


main(sys.argv[1], "--focused" in sys.argv[2:])
