#!/usr/bin/env python3
"""The bash completion of both programs, in a real interactive bash with bash-completion,
loaded the way bash-completion finds it: from share/bash-completion/completions under an
installed prefix.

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
                        "from-tmx", "from-json", "help"]:
            self.assertIn(command, commands)
        self.assertEqual(complete("tavro-level ex", self.cwd), ["export"])
        self.assertEqual(complete("tavro-level --v", self.cwd), ["--version"])

    def test_each_command_completes_its_own_kind_of_file(self):
        raw = ["LEVEL1.RAW", "LEVEL2.RAW", "level3.raw", "sets"]
        self.assertEqual(complete("tavro-level export ", self.cwd), raw)
        self.assertEqual(complete("tavro-level check LEVEL1.RAW ", self.cwd), raw)
        self.assertEqual(complete("tavro-level from-tmx ", self.cwd), ["map.tmx", "sets"])
        self.assertEqual(complete("tavro-level from-json ", self.cwd), ["map.json", "sets"])

    def test_options_come_from_the_commands_help(self):
        self.assertEqual(complete("tavro-level render LEVEL1.RAW --sc", self.cwd), ["--scale"])
        self.assertIn("--output", complete("tavro-level export LEVEL1.RAW --", self.cwd))
        self.assertIn("notes.txt", complete("tavro-level export LEVEL1.RAW -o ", self.cwd))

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
