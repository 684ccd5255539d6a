"""Equivalent mutants, marked in the sources beside the line they are made of:

    // equivalent mutant (constant `16000001`): a longest frame under 2^24 ms ...
    //     ... the reason may go on over more comment lines
    inline constexpr long long kLongestFrameMs = 16'000'000;

A mark names its faults as OPERATOR (every fault of that kind on the line) or
OPERATOR `TEXT` (the one that writes TEXT over the place it changes: see
`names()`), several separated by ", ". Marks are the last comment lines above their
line: an ordinary comment goes above them. A mark that matches no fault of its
line is an error, so a mark outlives neither its line nor its reason."""
import re

START = re.compile(r"^\s*// equivalent mutants? \(")
MARK = re.compile(r"^\s*// equivalent mutants? \((.*?)\):(?: (.*))?$")
ITEM = re.compile(r"\s*(\w+)(?: `([^`]*)`)?\s*(?:,|$)")
COMMENT = re.compile(r"^\s*//")
# A change is widened to whole words and whole operators, so it reads as
# code: `<=` rather than `=`, `16000001` rather than `000001`.
WORD = re.compile(r"[\w']")
SYMBOL = re.compile(r"[<>=!&|+\-*/%^~]")


def _widen(text, start, end):
    """[start, end) grown to the edges of the word or operator it cuts."""
    for kind in (WORD, SYMBOL):
        if start < end and kind.match(text[start]):
            while start > 0 and kind.match(text[start - 1]):
                start -= 1
        if start < end and kind.match(text[end - 1]):
            while end < len(text) and kind.match(text[end]):
                end += 1
    return start, end


def _span(original, mutated):
    """Where, in the mutated line (stripped), a fault wrote over the original:
    the part it does not share with the original's beginning and end,
    widened to whole words and operators."""
    prefix = 0
    while prefix < min(len(original), len(mutated)) and original[prefix] == mutated[prefix]:
        prefix += 1
    suffix = 0
    while (suffix < min(len(original), len(mutated)) - prefix and
           original[-1 - suffix] == mutated[-1 - suffix]):
        suffix += 1
    return _widen(mutated, prefix, len(mutated) - suffix)


def change(original, mutated):
    """What a fault wrote in place of the original, as a mark names it."""
    original, mutated = original.strip(), mutated.strip()
    start, end = _span(original, mutated)
    return mutated[start:end]


def names(text, original, mutated):
    """Whether a mark's `TEXT` names this fault: TEXT is written in the
    mutated line over the place the fault changed. The change alone is
    enough on most lines; where one line makes several faults that write
    the same (`r = 0, g = 0` to `r = 1` or `g = 1`), the mark gives more
    of the line around it."""
    original, mutated = original.strip(), mutated.strip()
    start, end = _span(original, mutated)
    at = mutated.find(text)
    while at >= 0:
        if at <= start and at + len(text) >= end:
            return True
        at = mutated.find(text, at + 1)
    return False


class BadMark(Exception):
    pass


def _parsed(number, text):
    found = MARK.match(text)
    if not found:
        raise BadMark("{}: a mark reads \"// equivalent mutant (FAULTS): REASON\": {}".format(
            number, text))
    faults, rest = [], found.group(1)
    while rest:
        item = ITEM.match(rest)
        if not item or not item.group(0):
            raise BadMark("{}: a mark names OPERATOR or OPERATOR `TEXT`, separated by commas: "
                          "{}".format(number, text))
        faults.append((item.group(1), item.group(2)))
        rest = rest[item.end():]
    return {"line": number, "faults": faults, "reason": (found.group(2) or "").strip()}


def read(lines):
    """{line number: [mark, ...]} of a file's lines (numbered from 1), each
    mark a dict of "line" (its own), "faults" [(operator, TEXT or None)]
    and "reason". A mark goes on over the comment lines below it, its list
    of faults too."""
    marks, pending, block = {}, [], None

    def close():
        if block:
            pending.append(_parsed(block[0], " ".join(block[1])))

    for number, text in enumerate(lines, 1):
        if START.match(text):
            close()
            block = (number, [text.strip()])
        elif COMMENT.match(text) and block:
            block[1].append(text.strip()[2:].strip())
        elif block:
            close()
            block = None
            if not text.strip():
                raise BadMark("{}: a mark stands right above the line it marks".format(
                    pending[-1]["line"]))
            marks[number] = pending
            pending = []
    if block:
        raise BadMark("{}: a mark with no line below it".format(block[0]))
    return marks


def reason_for(marks, operator, original, mutated):
    """The reason a mark gives for this fault of its line, or None."""
    for mark in marks:
        for kind, changed in mark["faults"]:
            if kind == operator and (changed is None or names(changed, original, mutated)):
                return mark["reason"]
    return None


def unused(marks, faults):
    """The (mark, operator, change) that match none of the line's faults,
    given as (operator, original, mutated)."""
    missing = []
    for mark in marks:
        for kind, changed in mark["faults"]:
            if not any(kind == op and (changed is None or names(changed, original, mutated))
                       for op, original, mutated in faults):
                missing.append((mark, kind, changed))
    return missing


def written(faults, reason):
    """A mark's text for faults [(operator, change or None)] sharing a reason."""
    items = ", ".join(op if changed is None else "{} `{}`".format(op, changed)
                      for op, changed in faults)
    plural = "s" if len(faults) > 1 else ""
    return "// equivalent mutant{} ({}): {}".format(plural, items, reason)
