#!/usr/bin/python3
"""Prints, as JSON, every control of a running program that takes the keyboard's focus and is showing, with the
name and placeholder that a screen reader gets for it over AT-SPI; with --focused, only the one that has the focus
(or null)."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def controls(accessible, depth=0):
    if depth > 80:
        return
    states = accessible.get_state_set()
    if states.contains(Atspi.StateType.FOCUSABLE) and states.contains(Atspi.StateType.SHOWING):
        attributes = accessible.get_attributes() or {}
        yield {
            "role": accessible.get_role_name(),
            "name": accessible.get_name() or "",
            "placeholder": attributes.get("placeholder-text", ""),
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
