#!/usr/bin/env python3
"""The completion of both programs in real interactive shells, each loading it from where it
finds the completions that packages install under a prefix: bash with bash-completion
(share/bash-completion/completions), zsh with compinit (share/zsh/vendor-completions) and
fish (share/fish/vendor_completions.d).

Usage: completion_test.py PREFIX   (a tree made by `cmake --install BUILD --prefix PREFIX`)
"""

import os
import subprocess
import sys
import tempfile
import unittest

PREFIX = ""


def complete(line, cwd):
    """What Tab offers at the end of `line`, as bash-completion computes it."""
    script = r"""
source /usr/share/bash-completion/bash_completion
line=$1
read -ra COMP_WORDS <<<"$line"
[[ $line == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE=$line
COMP_POINT=${#line}
_completion_loader "${COMP_WORDS[0]}"
spec=$(complete -p "${COMP_WORDS[0]}") || exit 3
function=$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"$spec")
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""
    env = dict(os.environ)
    env["XDG_DATA_DIRS"] = os.path.join(PREFIX, "share")
    env["PATH"] = os.path.join(PREFIX, "bin") + os.pathsep + env["PATH"]
    env.pop("BASH_COMPLETION_USER_DIR", None)
    env["HOME"] = cwd  # no user completions of this machine's own
    result = subprocess.run(
        ["bash", "--norc", "--noprofile", "-i", "-c", script, "complete", line],
        cwd=cwd, env=env, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"bash failed ({result.returncode}): {result.stderr}")
    return sorted(word for word in result.stdout.split("\n") if word)


def shell_env(cwd):
    env = dict(os.environ)
    env["PATH"] = os.path.join(PREFIX, "bin") + os.pathsep + env["PATH"]
    env["HOME"] = cwd  # no user settings of this machine's own
    return env


def complete_zsh_lines(line, cwd):
    """What Tab offers at the end of `line` in zsh: the words completion adds, and the lines
    that describe them after "DESCRIBED "."""
    with tempfile.NamedTemporaryFile("r") as out:
        result = subprocess.run(
            ["zsh", "-f", os.path.join(os.path.dirname(__file__), "zsh_complete.zsh"), PREFIX,
             out.name, line], cwd=cwd, env=shell_env(cwd), capture_output=True, text=True,
            timeout=60)
        words = out.read().split("\n")
    if result.returncode != 0 or "DONE" not in words:
        raise AssertionError(f"zsh failed ({result.returncode}): {result.stderr}")
    return [word for word in words if word and word != "DONE"]


def complete_zsh(line, cwd):
    """The words zsh's completion adds at the end of `line`."""
    return sorted({word for word in complete_zsh_lines(line, cwd)
                   if not word.startswith("DESCRIBED ")})


def described_zsh(line, cwd):
    """How zsh describes each word it offers at the end of `line`, by the word (as its list
    shows them, cut at the terminal's width)."""
    described = {}
    for entry in complete_zsh_lines(line, cwd):
        if entry.startswith("DESCRIBED "):
            words, _, description = entry[len("DESCRIBED "):].partition(" -- ")
            for word in words.split():
                described[word] = description
    return described


def complete_fish_described(line, cwd):
    """What Tab offers at the end of `line` in fish, as `complete -C` lists it: each word with
    its description ("" for none)."""
    script = ("set -p fish_complete_path %s; complete -C $argv[1]" %
              os.path.join(PREFIX, "share/fish/vendor_completions.d"))
    result = subprocess.run(["fish", "--no-config", "-c", script, line], cwd=cwd,
                            env=shell_env(cwd), capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError(f"fish failed ({result.returncode}): {result.stderr}")
    return dict((entry.split("\t") + [""])[:2] for entry in result.stdout.split("\n") if entry)


def complete_fish(line, cwd):
    """What Tab offers at the end of `line` in fish."""
    return sorted(complete_fish_described(line, cwd))


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name
        for name in ["LEVEL1.RAW", "LEVEL1.LEV", "LEVEL2.RAW", "level3.raw", "notes.txt",
                     "map.tmx", "map.json", "level.txt", "tavro.tsx", "levels.world"]:
            open(os.path.join(self.cwd, name), "wb").close()
        os.mkdir(os.path.join(self.cwd, "sets"))
        open(os.path.join(self.cwd, "sets", "A.RAW"), "wb").close()
        open(os.path.join(self.cwd, "sets", "shared.tsx"), "wb").close()

    def tearDown(self):
        self.dir.cleanup()


# What each shell must offer, and must not, at the end of each line. zsh's words are the
# names as its file completion adds them, without the folder typed before them.
OTHER_SHELLS = [
    # line, offered, not offered
    ("tavro ", ["LEVEL1", "LEVEL2"], ["LEVEL1.RAW", "level3", "notes.txt"]),
    ("tavro LEVEL", ["LEVEL1", "LEVEL2"], ["LEVEL1.RAW", "LEVEL1.LEV"]),
    ("tavro LEVEL1 ", [], ["LEVEL1", "LEVEL1.RAW", "notes.txt"]),
    ("tavro-level ", ["export", "render", "check", "text", "to-tmx", "from-json", "help"], []),
    ("tavro-level ex", ["export"], ["render"]),
    ("tavro-level --v", ["--version"], ["--help"]),
    ("tavro-level help to-", ["to-tmx", "to-json"], ["export"]),
    ("tavro-level export ", ["LEVEL1.RAW", "LEVEL2.RAW", "level3.raw"],
     ["LEVEL1.LEV", "notes.txt", "map.tmx"]),
    ("tavro-level from-tmx ", ["map.tmx"], ["map.json", "LEVEL1.RAW"]),
    ("tavro-level from-json ", ["map.json"], ["map.tmx", "LEVEL1.RAW"]),
    ("tavro-level render LEVEL1.RAW --sc", ["--scale"], ["--aspect"]),
    ("tavro-level to-tmx LEVEL1.RAW --encoding ", ["csv", "base64", "zlib", "gzip", "zstd"],
     ["LEVEL1.RAW"]),
    ("tavro-level to-tmx LEVEL1.RAW --tileset ", ["tavro.tsx"], ["LEVEL1.RAW", "map.tmx"]),
    ("tavro-level to-tmx LEVEL1.RAW --world ", ["levels.world"], ["LEVEL1.RAW", "tavro.tsx"]),
    ("tavro-level export LEVEL1.RAW -o ", ["notes.txt", "LEVEL1.LEV"], []),
    ("tavro-level sheet LEVEL1.RAW --sort ", ["natural", "given"], ["LEVEL1.RAW"]),
    ("tavro-level check LEVEL1.RAW --format ", ["text", "json"], ["LEVEL1.RAW"]),
    ("tavro-level install-tiled ", [], ["LEVEL1.RAW", "notes.txt", "sets"]),
    ("tavro-level install-tiled --f", ["--force"], []),
    ("tavro-level gi", ["git-hook"], ["gallery"]),
    ("tavro-level git-hook ", [], ["LEVEL1.RAW", "notes.txt", "sets"]),
    ("tavro-level from-tmx map.tmx --ex", ["--export"], []),
    ("tavro-level new LEVEL4 --from ", ["LEVEL1.RAW", "level3.raw"], ["LEVEL1.LEV", "map.tmx"]),
    ("tavro-level new LEVEL4 --f", ["--from", "--force"], ["--help"]),
]

# A value after '=' in the option's own word: what each shell offers for it.
EQUALS = [
    # line, zsh's words, fish's words
    ("tavro-level to-json LEVEL1.RAW --encoding=z", ["zlib", "zstd"],
     ["--encoding=zlib", "--encoding=zstd"]),
    ("tavro-level to-tmx LEVEL1.RAW --world=", ["levels.world"],
     ["--world=levels.world", "--world=sets/"]),
]


class ZshCompletionTest(Files):
    def test_a_value_after_an_equals_sign(self):
        for line, words, _ in EQUALS:
            with self.subTest(line=line):
                offered = complete_zsh(line, self.cwd)
                for word in words:
                    self.assertIn(word, offered)
                self.assertNotIn("LEVEL1.RAW", offered)

    def test_every_line(self):
        for line, offered, left_out in OTHER_SHELLS:
            with self.subTest(line=line):
                words = complete_zsh(line, self.cwd)
                for word in offered:
                    self.assertIn(word, words)
                for word in left_out:
                    self.assertNotIn(word, words)

    def test_options_are_described_as_their_help_describes_them(self):
        described = described_zsh("tavro-level sheet LEVEL1.RAW --", self.cwd)
        self.assertEqual(described.get("--no-findings"), "no marks, no findings counted, no legend")
        self.assertEqual(described.get("--columns"), "levels in a row, 1 to 64 (default 4)")
        # The help's next line goes on with it, as far as the terminal's width shows.
        self.assertTrue(described.get("--screen", "").startswith(
            "the editor's whole picture, as render draws it, instead of"), described)

    def test_inside_a_folder(self):
        self.assertIn("shared.tsx", complete_zsh("tavro-level to-tmx A.RAW --tileset sets/",
                                                 self.cwd))
        self.assertIn("sets/A", complete_zsh("tavro sets/", self.cwd))


class FishCompletionTest(Files):
    def test_a_value_after_an_equals_sign(self):
        for line, _, words in EQUALS:
            with self.subTest(line=line):
                self.assertEqual(complete_fish(line, self.cwd), words)

    def test_every_line(self):
        for line, offered, left_out in OTHER_SHELLS:
            with self.subTest(line=line):
                words = complete_fish(line, self.cwd)
                for word in offered:
                    self.assertIn(word, words)
                for word in left_out:
                    self.assertNotIn(word, words)

    def test_options_are_described_as_their_help_describes_them(self):
        described = complete_fish_described("tavro-level sheet LEVEL1.RAW --s", self.cwd)
        self.assertEqual(described, {
            "--scale": "make each pixel N x N pixels, N from 1 to 16",
            "--screen": "the editor's whole picture, as render draws it, instead of the "
                        "level's own area (the grid, and the columns right of it where a start "
                        "lies)",
            "--sort": "natural order (the default), or the order given",
        })
        described = complete_fish_described("tavro-level export LEVEL1.RAW -", self.cwd)
        self.assertEqual(described["-o"], "the file to write (default: NAME.LEV beside NAME.RAW)")
        self.assertEqual(described["-o"], described["--output"])
        self.assertEqual(described["-h"], "show this help")

    def test_inside_a_folder(self):
        self.assertEqual(complete_fish("tavro-level to-tmx A.RAW --tileset sets/", self.cwd),
                         ["sets/shared.tsx"])
        self.assertEqual(complete_fish("tavro sets/", self.cwd), ["sets/A"])


class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name
        for name in ["LEVEL1.RAW", "LEVEL1.LEV", "LEVEL2.RAW", "level3.raw", "notes.txt",
                     "map.tmx", "map.json", "level.txt"]:
            open(os.path.join(self.cwd, name), "wb").close()
        os.mkdir(os.path.join(self.cwd, "sets"))

    def tearDown(self):
        self.dir.cleanup()

    def test_the_editor_completes_base_names_never_file_names(self):
        self.assertEqual(complete("tavro ", self.cwd), ["LEVEL1", "LEVEL2", "sets/"])
        self.assertEqual(complete("tavro LEVEL", self.cwd), ["LEVEL1", "LEVEL2"])
        self.assertEqual(complete("tavro LEVEL1 ", self.cwd), [])

    def test_the_editor_completes_inside_a_directory(self):
        open(os.path.join(self.cwd, "sets", "A.RAW"), "wb").close()
        self.assertEqual(complete("tavro sets/", self.cwd), ["sets/A"])

    def test_the_tool_completes_its_commands_from_its_help(self):
        commands = complete("tavro-level ", self.cwd)
        for command in ["export", "render", "check", "info", "to-tmx", "to-json",
                        "from-tmx", "from-json", "merge", "take", "help"]:
            self.assertIn(command, commands)
        self.assertEqual(complete("tavro-level ex", self.cwd), ["export"])
        self.assertEqual(complete("tavro-level --v", self.cwd), ["--version"])

    def test_each_command_completes_its_own_kind_of_file(self):
        raw = ["LEVEL1.RAW", "LEVEL2.RAW", "level3.raw", "sets"]
        self.assertEqual(complete("tavro-level export ", self.cwd), raw)
        self.assertEqual(complete("tavro-level check LEVEL1.RAW ", self.cwd), raw)
        self.assertEqual(complete("tavro-level from-tmx ", self.cwd), ["map.tmx", "sets"])
        self.assertEqual(complete("tavro-level from-json ", self.cwd), ["map.json", "sets"])
        # A command that takes no file offers its options alone.
        self.assertEqual(complete("tavro-level install-tiled ", self.cwd), [])
        self.assertEqual(complete("tavro-level install-tiled --f", self.cwd), ["--force"])
        self.assertEqual(complete("tavro-level git-hook ", self.cwd), [])
        self.assertEqual(complete("tavro-level gi", self.cwd), ["git-hook"])

    def test_options_come_from_the_commands_help(self):
        self.assertEqual(complete("tavro-level render LEVEL1.RAW --sc", self.cwd), ["--scale"])
        self.assertIn("--output", complete("tavro-level export LEVEL1.RAW --", self.cwd))
        self.assertIn("notes.txt", complete("tavro-level export LEVEL1.RAW -o ", self.cwd))
        self.assertEqual(complete("tavro-level check LEVEL1.RAW --fo", self.cwd), ["--format"])
        self.assertEqual(complete("tavro-level info LEVEL1.RAW --format ", self.cwd),
                         ["json", "text"])
        self.assertEqual(complete("tavro-level merge LEVEL1.RAW --na", self.cwd), ["--name"])
        self.assertEqual(complete("tavro-level new LEVEL4 --f", self.cwd), ["--force", "--from"])
        self.assertEqual(complete("tavro-level new LEVEL4 --from ", self.cwd),
                         ["LEVEL1.RAW", "LEVEL2.RAW", "level3.raw", "sets"])

    def test_merge_takes_any_file_and_take_levels(self):
        # What git hands a merge driver are temporary files of any name.
        self.assertIn("notes.txt", complete("tavro-level merge ", self.cwd))
        self.assertEqual(complete("tavro-level take ", self.cwd),
                         ["LEVEL1.RAW", "LEVEL2.RAW", "level3.raw", "sets"])

    def test_option_values(self):
        open(os.path.join(self.cwd, "sets", "tavro.tsx"), "wb").close()
        open(os.path.join(self.cwd, "levels.world"), "wb").close()
        self.assertEqual(complete("tavro-level to-tmx LEVEL1.RAW --encoding ", self.cwd),
                         ["base64", "csv", "gzip", "zlib", "zstd"])
        self.assertEqual(complete("tavro-level to-json LEVEL1.RAW --encoding=z", self.cwd),
                         ["zlib", "zstd"])
        self.assertEqual(complete("tavro-level to-tmx LEVEL1.RAW --tileset sets/", self.cwd),
                         ["sets/tavro.tsx"])
        self.assertEqual(complete("tavro-level to-tmx LEVEL1.RAW --world ", self.cwd),
                         ["levels.world", "sets"])

    def test_the_pictures_options(self):
        self.assertEqual(complete("tavro-level sheet LEVEL1.RAW --sort ", self.cwd),
                         ["given", "natural"])
        self.assertEqual(complete("tavro-level to-tmx LEVEL1.RAW --sort n", self.cwd), ["natural"])
        self.assertEqual(complete("tavro-level sheet LEVEL1.RAW --no", self.cwd),
                         ["--no-findings"])
        self.assertIn("notes.txt", complete("tavro-level diff A.RAW B.RAW --png ", self.cwd))
        self.assertIn("gallery", complete("tavro-level ", self.cwd))


if __name__ == "__main__":
    PREFIX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
