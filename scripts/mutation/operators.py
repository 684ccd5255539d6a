"""The faults: each operator turns one source line into another that still
reads as plausible code, the kind of slip a reviewer would miss."""
import os
import re

SKIPPED_LINE = re.compile(
    r"^\s*(//|#|\*|/\*|namespace\b|using\b|struct\b|class\b|enum\b|template\b|public:|private:|"
    r"protected:|case\b.*:$|default:|static_assert|\}|\{)")
LOGGING = re.compile(r"\b(Log|host_message|printf|fprintf)\s*\(|\berr_?\s*<<|\bout_?\s*<<")
DECLARATION = re.compile(r"^\s*(const\s+)?[\w:<>,\s\*&]+\s+[\w_]+\s*(\[[^\]]*\])?\s*;\s*$")
# "const fs::path& target", "std::string what": a parameter, not an argument.
PARAMETER = re.compile(r"^(const\s+)?[\w:<>]+(\s*[&*]+\s*|\s+)\w+(\s*=.*)?$")
# Asking these changes nothing: ignoring their answer is the constant condition.
QUESTIONS = re.compile(r"(\.|->|^)(empty|size|count|contains|find|starts_with|ends_with|"
                       r"is_\w+|has_\w+|exists)\s*\(")
NOT_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "alignof", "decltype",
             "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast", "catch",
             "static_assert", "defined", "noexcept"}


def code_part(line):
    """The line with string and character literals blanked and its comment
    cut, so operators are found only in code."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("__")
                i += 2
                continue
            out.append(quote if c == quote else "_")
            if c == quote:
                quote = None
        elif c == "'" and 0 < i < len(line) - 1 and line[i - 1].isalnum() and line[i + 1].isalnum():
            out.append(c)  # a digit separator: 16'000'000
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


RAW_STRING = re.compile(r'R"([^()\\\s]{0,16})\(')


def raw_string_lines(source):
    """The numbers (from 1) of the lines that are a raw string's text (its
    lines after the first, to its end): prose, not code, and no place for a
    comment, so no fault is made there and no mark can stand there."""
    inside, text = set(), "\n".join(source)
    at = 0
    while True:
        opened = RAW_STRING.search(text, at)
        if not opened:
            return inside
        # Only a raw string that code opens: not one a comment or a string names.
        line_start = text.rfind("\n", 0, opened.start()) + 1
        before = text[line_start:opened.start() + 1]
        code = code_part(before)
        if len(code) != len(before) or not code.endswith("R"):
            at = opened.end()
            continue
        closed = text.find(")" + opened.group(1) + '"', opened.end())
        if closed < 0:
            return inside
        first = text.count("\n", 0, opened.start()) + 1
        last = text.count("\n", 0, closed) + 1
        inside.update(range(first + 1, last + 1))
        at = closed + 1


def matching_paren(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def top_level_arguments(code, open_at, close):
    """(start, end) of each argument between a call's parentheses."""
    spans, depth, start = [], 0, open_at + 1
    for i in range(open_at + 1, close):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            spans.append((start, i))
            start = i + 1
    spans.append((start, close))
    return [(a, b) for a, b in spans if code[a:b].strip()]


class Enumerations:
    """The project's own enumerations, so a value can be replaced by another
    of its type."""

    def __init__(self, repo, folders):
        self.values = {}
        pattern = re.compile(r"\benum\s+(?:class\s+|struct\s+)?(\w+)\s*(?::\s*[\w:]+\s*)?\{([^}]*)\}")
        for folder in folders:
            for root, _, names in os.walk(os.path.join(repo, folder)):
                for name in names:
                    if not name.endswith((".h", ".cpp")):
                        continue
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        text = re.sub(r"//[^\n]*", "", f.read())
                    for m in pattern.finditer(text):
                        members = [v.split("=")[0].strip() for v in m.group(2).split(",")]
                        members = [v for v in members if v]
                        if len(members) > 1:
                            self.values[m.group(1)] = members

    def other(self, enum, value):
        members = self.values.get(enum, [])
        if value not in members:
            return None
        return members[(members.index(value) + 1) % len(members)]


ARITHMETIC = [
    ("boundary", r" < ", " <= "), ("boundary", r" <= ", " < "),
    ("boundary", r" > ", " >= "), ("boundary", r" >= ", " > "),
    ("equality", r" == ", " != "), ("equality", r" != ", " == "),
    ("arithmetic", r" \+ ", " - "), ("arithmetic", r" - ", " + "),
    ("arithmetic", r" \* ", " / "), ("arithmetic", r" / ", " * "),
    ("logical", r" && ", " || "), ("logical", r" \|\| ", " && "),
    ("dropped", r" \+ 1\b", ""), ("dropped", r" - 1\b", ""),
]


def replaced(line, start, end, text):
    return line[:start] + text + line[end:]


def operator_mutants(line, code):
    for name, pattern, replacement in ARITHMETIC:
        for m in re.finditer(pattern, code):
            yield name, replaced(line, m.start(), m.end(), replacement)


def constant_mutants(line, code):
    # Whole literals only, digit separators included: 16'000'000 is one number.
    for m in re.finditer(r"(?<![\w.'])(\d(?:[\d']*\d)?)(?![\w.'])", code):
        digits = m.group(1).replace("'", "")
        if len(digits) > 1 and digits.startswith("0"):
            # A file mode: the group's and others' bits given or taken away.
            value = int(digits, 8)
            new = value & ~0o077 if value & 0o077 else value | 0o044
            yield "mode", replaced(line, m.start(), m.end(), "0{:o}".format(new))
            continue
        value = int(digits)
        for new in ({0: [1], 1: [0, 2]}.get(value, [value + 1])):
            yield "constant", replaced(line, m.start(), m.end(), str(new))
    for m in re.finditer(r"(?<![\w.])0[xX]([0-9a-fA-F']+)([uUlL]*)(?![\w.])", code):
        value = int(m.group(1).replace("'", ""), 16)
        new = 0 if value else 1
        yield "constant", replaced(line, m.start(), m.end(), "{:#x}{}".format(new, m.group(2)))
    for m in re.finditer(r"(?<![\w.])(\d+\.\d+)(f?)(?![\w])", code):
        yield "constant", replaced(line, m.start(), m.end(), repr(float(m.group(1)) + 1) + m.group(2))


def flag_mutants(line, code, enumerations):
    for m in re.finditer(r"\b(true|false)\b", code):
        if re.fullmatch(r"\s*return\s+(true|false)\s*;\s*", code):
            break  # the return operator below flips it
        yield "flag", replaced(line, m.start(), m.end(), "false" if m.group(1) == "true" else "true")
    for m in re.finditer(r"\b(\w+)::(\w+)\b", code):
        other = enumerations.other(m.group(1), m.group(2))
        if other:
            yield "enum", replaced(line, m.start(2), m.end(2), other)
    # A flag left out of a combination: O_CREAT | O_EXCL, std::ios::in | std::ios::out.
    term = r"[A-Za-z_][\w:]*"
    for m in re.finditer(r"(?<![|\w:])({t})((?:\s*\|\s*{t})+)(?![\w(|])".format(t=term), code):
        terms = [m.group(1)] + re.findall(term, m.group(2))
        if len(terms) < 2 or not any(t.isupper() or "::" in t for t in terms):
            continue
        for drop in range(len(terms)):
            kept = " | ".join(t for i, t in enumerate(terms) if i != drop)
            yield "flag", replaced(line, m.start(), m.end(), kept)


def string_mutants(line, code, logging):
    for m in re.finditer(r'"(?:[^"\\]|\\.)+"', line):
        if m.start() >= len(code) or code[m.start()] != '"':
            continue  # inside a comment or a character literal
        yield "string", replaced(line, m.start(), m.end(), '""')
        if logging:
            break  # a message: its first text is enough


def swap_mutants(line, code):
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", code):
        if m.group(1) in NOT_CALLS:
            continue
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close < 0:
            continue
        spans = top_level_arguments(code, open_at, close)
        for (a0, a1), (b0, b1) in zip(spans, spans[1:]):
            first, second = line[a0:a1].strip(), line[b0:b1].strip()
            if first == second or len(first) > 60 or len(second) > 60 or "{" in first + second:
                continue
            if PARAMETER.match(first) or PARAMETER.match(second):
                break  # a declaration's parameters, not a call's arguments
            lead_a = line[a0:a1][:len(line[a0:a1]) - len(line[a0:a1].lstrip())]
            lead_b = line[b0:b1][:len(line[b0:b1]) - len(line[b0:b1].lstrip())]
            text = line[:a0] + lead_a + second + line[a0 + len(lead_a) + len(first):b0] + lead_b + \
                first + line[b0 + len(lead_b) + len(second):]
            yield "swapped", text


# Twins a slip confuses: one axis for the other, a size's one side for the
# other, the stick's steer for its pitch.
TWINS = {"x": "y", "y": "x", "X": "Y", "Y": "X", "width": "height", "height": "width",
         "steer": "pitch", "pitch": "steer", "Steer": "Pitch", "Pitch": "Steer",
         "data1": "data2", "data2": "data1", "centre_x": "centre_y", "centre_y": "centre_x"}
TWIN = re.compile(r"\b(" + "|".join(sorted(TWINS, key=len, reverse=True)) + r")(?=_?\b)")


def twin_mutants(line, code):
    # x + 1 -> y + 1; size.width -> size.height; width_ -> height_
    if code.rstrip().endswith(";") and declares_a_function(code):
        return  # a declaration's parameter names are only names
    for m in TWIN.finditer(code):
        yield "twin", replaced(line, m.start(1), m.end(1), TWINS[m.group(1)])


def ignored_result_mutants(line, code):
    # x = read(...);  ->  read(...);
    m = re.fullmatch(r"(\s*)([\w.\->\[\]]+)\s*=\s*([\w:.\->]+\s*\(.*\))\s*;\s*", code)
    if m and not re.search(r"\b(auto|const|int|bool|float|double|char)\b", m.group(2)):
        yield "ignored", m.group(1) + line[m.start(3):m.end(3)] + ";"
    # if (!commit(...))  ->  the call made, its answer never looked at.
    for m in re.finditer(r"\bif\s*\(", code):
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        condition = code[open_at + 1:close].strip() if close > 0 else ""
        call = re.fullmatch(r"(!\s*)?([\w:.\->]+\s*\(.*\))", condition)
        if call and matching_paren(condition, condition.index("(")) == len(condition) - 1 and \
                not QUESTIONS.search(call.group(2)):
            text = line[open_at + 1:close].strip().lstrip("!").strip()
            answer = "false" if call.group(1) else "true"
            yield "ignored", line[:open_at + 1] + "((void)" + text + ", " + answer + ")" + line[close:]


def declares_a_function(code):
    """`Progress(std::ostream& out, bool shown);` in a class, a defaulted
    constructor, a function pointer: no statement."""
    if re.search(r"=\s*(default|delete)\s*;|^\s*[\w:]+\s*\(\s*\*", code):
        return True
    open_at = code.find("(")
    close = matching_paren(code, open_at) if open_at >= 0 else -1
    if close < 0:
        return False
    return any(PARAMETER.match(code[a:b].strip()) for a, b in top_level_arguments(code, open_at, close))


def control_mutants(line, code):
    for m in re.finditer(r"\b(if|while)\s*\(", code):
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close < 0:
            continue
        condition = line[open_at + 1:close]
        for name, new in (("negated", "!(" + condition + ")"), ("condition", "true"),
                          ("condition", "false")):
            yield name, line[:open_at + 1] + new + line[close:]
    if re.fullmatch(r"\s*return\s*;\s*|\s*(continue|break)\s*;\s*", code):
        yield "statement", re.sub(r"\S.*", ";", line)
    elif re.fullmatch(r"\s*return\s+(true|false)\s*;\s*", code):
        flipped = "false" if "true" in code else "true"
        yield "return", re.sub(r"\b(true|false)\b", flipped, line, count=1)
    elif re.fullmatch(r"\s*return\s+[^;]+;\s*", code) and "{" not in code:
        yield "return", re.sub(r"return\s+[^;]+;", "return {};", line, count=1)
    elif (re.fullmatch(r"\s*[\w.\->:\[\]*&()]+\s*(\(.*\)|[+\-*/|&]?=[^=].*);\s*", code) and
          not code.strip().startswith("return") and not declares_a_function(code)):
        yield "statement", re.sub(r"\S.*", ";", line)


def mutants_of_line(line, enumerations):
    """(operator, mutated line) for one source line."""
    code = code_part(line)
    stripped = code.strip()
    if not stripped or SKIPPED_LINE.match(stripped):
        return []
    if LOGGING.search(code):
        # What a message says is promised too; its formatting is not.
        found = list(string_mutants(line, code, logging=True))
    elif DECLARATION.match(stripped) and "=" not in stripped and "(" not in stripped:
        return []
    else:
        found = []
        for source in (operator_mutants(line, code), constant_mutants(line, code),
                       flag_mutants(line, code, enumerations), string_mutants(line, code, False),
                       swap_mutants(line, code), twin_mutants(line, code),
                       ignored_result_mutants(line, code),
                       control_mutants(line, code)):
            found.extend(source)
    # One of each: two patterns may give the same text.
    seen, unique = set(), []
    for name, text in found:
        if text != line and text not in seen:
            seen.add(text)
            unique.append((name, text))
    return unique
