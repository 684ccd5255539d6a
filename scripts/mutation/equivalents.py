"""Faults that cannot change behaviour by a rule of the language or of the
call they touch: the tool does not make them, so what survives is worth a
look. Anything subtler is left to the person reading the survivors."""
import re

# Calls whose answer does not depend on the order of their arguments: the
# standard ones, and this project's own symmetric helpers.
SYMMETRIC = {"min", "max", "std::min", "std::max", "hypot", "std::hypot", "same_file",
             "same_calls", "same_crop", "held"}
# libstdc++'s clamp is min(max(value, low), high): its first two swap freely.
FIRST_TWO_SYMMETRIC = {"clamp", "std::clamp"}
CALL_NAME = re.compile(r"([A-Za-z_][\w:]*)\s*$")
ASSIGNMENT = re.compile(r"^\s*([\w.\->\[\]]+)\s*=[^=](.*);\s*$")


def _first_difference(original, mutated):
    at = 0
    while at < min(len(original), len(mutated)) and original[at] == mutated[at]:
        at += 1
    return at


def _enclosing_call(line, at):
    """The name of the call whose parentheses hold position `at`, and which
    of its arguments `at` lies in (0 for the first)."""
    depth, commas = 0, 0
    for i in range(at - 1, -1, -1):
        c = line[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c != "(":
                    return None, 0
                m = CALL_NAME.search(line[:i])
                return (m.group(1) if m else None), commas
            depth -= 1
        elif c == "," and depth == 0:
            commas += 1
    return None, 0


def _next_code_line(source, number):
    """The first line after line `number` (from 1) that holds code."""
    for text in source[number:]:
        stripped = text.strip()
        if stripped and not stripped.startswith("//"):
            return stripped
    return ""


def reason(source, number, operator, mutated):
    """Why the fault `mutated` of line `number` (from 1) of `source` cannot
    change behaviour, or None where no rule says so."""
    original = source[number - 1]
    if operator == "swapped":
        name, argument = _enclosing_call(original, _first_difference(original, mutated))
        if name in SYMMETRIC:
            return "{} is symmetric in its arguments".format(name)
        if name in FIRST_TWO_SYMMETRIC and argument == 0:
            return "{}'s value and low bound swap freely".format(name)
    if operator == "statement":
        code = original.strip()
        if code == "break;" and _next_code_line(source, number).startswith("}"):
            return "the break of a switch's last case"
        if ".reserve(" in code or "->reserve(" in code:
            return "a reservation only saves growing"
        assigned = ASSIGNMENT.match(original)
        following = ASSIGNMENT.match(_next_code_line(source, number))
        if assigned and following and assigned.group(1) == following.group(1) and \
                not re.search(r"\b" + re.escape(assigned.group(1)) + r"\b", following.group(2)):
            return "the value is overwritten before it is read"
    if operator == "return" and original.strip() == "return std::nullopt;" and \
            mutated.strip() == "return {};":
        return "an optional made from {} is the empty one"
    return None
