"""Holds each command's --help and its entry in man tavro-level together, so that neither
can say what the other does not:

- the commands of `tavro-level --help` are the entries of the man page's COMMANDS;
- every paragraph that describes a command in its --help (those before its options, but
  for the tables and commands laid out in them) is in the man page word for word, in the
  command's entry or a section of its own (the text form), and the man page may say more;
- every option of a command's --help is in its entry, with the same placeholder, and every
  number its help gives for that option (a range, a default) is in the entry's text for it.

Run: help_man_test.py TAVRO_LEVEL doc/tavro-level.1"""

import re
import subprocess
import sys


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def same_form(text):
    """Text in one form for both sides: one space between words, no quotes (the help quotes
    what the man page sets in bold), no space before a closing mark."""
    text = " ".join(text.replace('"', " ").split())
    return re.sub(r"\s+([,.;:)])", r"\1", re.sub(r"\(\s+", "(", text))


def macro_arguments(text):
    """A macro line's arguments: words, or "quoted words" kept together."""
    return [quoted if quoted else word
            for quoted, word in re.findall(r'"((?:[^"]|"")*)"|(\S+)', text)]


def plain(troff_lines):
    """The words of troff source as a reader sees them, on one line."""
    words = []
    for line in troff_lines:
        if line.startswith(".\\\""):
            continue
        macro = re.match(r"\.([A-Za-z]+)\s?", line)
        if macro:
            arguments = macro_arguments(line[macro.end():])
            # .BR, .IR, .BI and the like set their arguments one against the next.
            alternating = len(macro.group(1)) == 2 and set(macro.group(1)) <= set("BIR")
            line = ("" if alternating else " ").join(arguments)
        line = re.sub(r"\\f[BIRP]", "", line)
        line = line.replace("\\-", "-").replace("\\ ", " ").replace("\\~", " ")
        line = line.replace("\\&", "").replace("\\e", "\\")
        line = re.sub(r"\\\[u([0-9A-F]{4})\]", lambda m: chr(int(m.group(1), 16)), line)
        for escape, char in (("\\(dq", '"'), ("\\(aq", "'"), ("\\(bu", "-"), ("\\(em", "-")):
            line = line.replace(escape, char)
        if macro and macro.group(1) == "IP" and line.startswith("- "):
            line = "-"  # a bullet: ".IP \(bu 2"
        words.append(line)
    return same_form(" ".join(words))


def man_entries(path):
    """Each command's entry in the COMMANDS section: its troff lines, by command."""
    lines = open(path, encoding="utf-8").read().split("\n")
    start = lines.index(".SH COMMANDS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    entries, current = {}, []
    for i in range(start + 1, end):
        tag = re.match(r'\.BI? "?([a-z][a-z-]+)[ "\\]', lines[i])
        if tag and lines[i - 1] in (".TP", ".TQ"):
            if lines[i - 1] == ".TP":
                current = []
            entries[tag.group(1)] = current
        current.append(lines[i])
    return entries


def prose(paragraph):
    """The runs of text of a paragraph of --help between its laid-out lines: lines indented
    by two spaces or more are a table, a line of code or commands to type, which the man page
    sets out in its own way; but the items of a list ("  - ...") and the lines that go on
    with them are text."""
    runs, run, in_item = [], [], False
    for line in paragraph.split("\n"):
        if line.startswith("  - ") or (in_item and line.startswith("    ")):
            in_item = True
        elif line.startswith(" "):
            in_item = False
            runs.append(run)
            run = []
            continue
        else:
            in_item = False
        run.append(line)
    runs.append(run)
    return [same_form("\n".join(r)) for r in runs if r]


def help_parts(text):
    """A command's --help: its describing paragraphs, and its options with their text."""
    paragraphs = [p for p in text.split("\n\n") if p.strip()]
    describing, options = [], {}
    for p in paragraphs[1:]:  # the first is the usage
        if p.startswith("Options:"):
            name = None
            for line in p.split("\n")[1:]:
                m = re.match(r"  (?:(-[a-zA-Z]), )?(--[a-z-]+)((?: [A-Z][A-Za-z.,]*)?)", line)
                if m:
                    name = m.group(2)
                    options[name] = {"placeholder": m.group(3).strip(), "text": line[m.end():],
                                     "forms": [f for f in (m.group(1), name) if f]}
                elif name:
                    options[name]["text"] += " " + line.strip()
        elif p.startswith(("Example", "Exit status")):
            break
        else:
            describing.extend(prose(p))
    options.pop("--help", None)
    return describing, options


def main():
    tool, page = sys.argv[1], sys.argv[2]
    problems = []
    listing = run(tool, "--help").split("Commands:\n")[1].split("\n\n")[0]
    commands = re.findall(r"^  ([a-z][a-z-]+) ", listing, re.M)
    entries = man_entries(page)
    whole = plain(open(page, encoding="utf-8").read().split("\n"))
    for missing in sorted(set(commands) - set(entries)):
        problems.append("%s: no entry in the man page's COMMANDS" % missing)
    for extra in sorted(set(entries) - set(commands)):
        problems.append("%s: in the man page's COMMANDS, not in --help" % extra)
    for command in commands:
        if command not in entries:
            continue
        entry = plain(entries[command])
        describing, options = help_parts(run(tool, command, "--help"))
        for paragraph in describing:
            if paragraph not in whole:
                problems.append("%s: the man page lacks this paragraph of --help:\n    %s"
                                % (command, paragraph))
        for name, option in options.items():
            # The option as its entry names it: "--scale N", or "-o FILE.png" in its tag.
            spellings = [" ".join(filter(None, [form, option["placeholder"]]))
                         for form in option["forms"]]
            found = [entry.index(spelling) for spelling in spellings
                     if re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(spelling), entry)]
            if not found:
                problems.append("%s: %s is not in the man page's entry" % (command, spellings[-1]))
                continue
            told = entry[min(found):]
            for number in re.findall(r"(?<![\w.])\d+(?![\w])", option["text"]):
                if not re.search(r"(?<![\w.])%s(?![\w])" % number, told):
                    problems.append("%s: %s: the man page does not give %s, as --help does" %
                                    (command, name, number))
    if problems:
        print("\n".join(problems))
        return 1
    print("%d commands: --help and the man page agree" % len(commands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
