#!/usr/bin/env python3
"""Plants single faults in the program, one at a time, and runs the unit suites after each:
a mutant that no test catches shows where the tests are too weak.

Usage: tools/mutants.py [--dir DIR] [-j JOBS] [NAME ...]

The working tree (committed or not) is copied to DIR/src (build-mutants/ unless told) and
built in DIR/build, so the tree itself is never touched and later runs build incrementally.
For each mutant (all, or those NAMEd) the planted text replaces the original, which must occur
exactly once in its file; the unit test programs run, the window tests run again on
private Xvfb servers at 24 and 16 bits a pixel, and so do the few tests of the real editor
that hold what only a whole process shows (E2E_TESTS). The table printed at the end names,
for each mutant, the tests that failed. The status is 0 when every mutant was caught, 1 when one
survived, 2 when the unmutated tree does not build or pass, or a mutant is out of date.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# (name, file, original, planted): each a fault someone could make, in the keyboard, video,
# file and text layers.
MUTANTS = [
    # Once slipped through every test.
    ("altgr-ignores-left-alt", "src/host/keys/sdl_keyboard.cpp",
     "if ((k.mod & KMOD_RALT) == 0 || (k.mod & KMOD_LALT) != 0 || text == nullptr)",
     "if ((k.mod & KMOD_RALT) == 0 || text == nullptr)"),
    ("letterbox-width-rounded-down", "src/host/letterbox.cpp",
     "w = (window_h * 4 + 1) / 3;",
     "w = (window_h * 4) / 3;"),
    ("band-blitted-at-the-top", "src/host/sdl_surface_painter.cpp",
     "SDL_Rect into{to.x, to.y + first, band.w, band.h};",
     "SDL_Rect into{to.x, to.y, band.w, band.h};"),
    ("right-bar-a-column-short", "src/host/sdl_surface_painter.cpp",
     "{r.x + r.w, 0, w - r.x - r.w, h},",
     "{r.x + r.w, 0, w - r.x - r.w - 1, h},"),
    ("temporary-file-0666", "src/posix/posix_files.cpp",
     "r.keep_mode ? r.mode : 0666, r.file)",
     "0666, r.file)"),
    ("utf8-three-byte-overlongs", "src/platform/utf8.cpp",
     "{0, 0, 0x80, 0x800, 0x10000};",
     "{0, 0, 0x80, 0x80, 0x10000};"),
    ("cp437-drops-del", "src/platform/cp437.cpp",
     "if (c < 0x80) return static_cast<std::uint8_t>(c);",
     "if (c < 0x7F) return static_cast<std::uint8_t>(c);"),
    # Keyboard.
    ("f11-toggles-when-held", "src/host/keys/sdl_keyboard.cpp",
     "if (key.repeat == 0) window_.ToggleFullscreen();",
     "window_.ToggleFullscreen();"),
    ("numlock-read-backwards", "src/host/keys/sdl_keyboard.cpp",
     "if (IsKeypad(row->scancode) && (k.mod & KMOD_NUM) != 0) {",
     "if (IsKeypad(row->scancode) && (k.mod & KMOD_NUM) == 0) {"),
    ("own-text-a-millisecond-short", "src/host/keys/key_text.cpp",
     "after >= 0 && after <= kOwnTextMilliseconds;",
     "after >= 0 && after < kOwnTextMilliseconds;"),
    ("alt-code-at-the-first-alt-let-go", "src/host/keys/sdl_keyboard.cpp",
     "(s != SDL_SCANCODE_LALT && s != SDL_SCANCODE_RALT) ||\n"
     "      (key.keysym.mod & KMOD_ALT) != 0)",
     "(s != SDL_SCANCODE_LALT && s != SDL_SCANCODE_RALT))"),
    ("pairing-within-one-poll-only", "src/host/keys/sdl_keyboard.cpp",
     "if (awaited_ && !TextMayFollow(awaited_->key, now)) StopAwaiting();",
     "if (awaited_) StopAwaiting();"),
    ("key-held-until-the-next-event", "src/host/keys/sdl_keyboard.cpp",
     "  translator_.Translate(events, now);",
     "  if (!events.empty()) translator_.Translate(events, now);"),
    ("foreign-text-dropped", "src/host/keys/sdl_keyboard.cpp",
     "    if (IsOwnText(awaited.key.keysym, text.text)) return;",
     "    return;"),
    ("upcase-misses-z", "src/platform/keyboard.cpp",
     "c >= 'a' && c <= 'z'",
     "c >= 'a' && c < 'z'"),
    # Video.
    ("palette-levels-rounded-down", "src/pixels/palette.h",
     "(level * 255 + 31) / 63",
     "(level * 255) / 63"),
    ("scaling-off-the-pixel-centre", "src/pixels/scale.h",
     "(2 * std::int64_t{t} + 1) * m",
     "(2 * std::int64_t{t}) * m"),
    ("bottom-bar-a-row-short", "src/host/sdl_surface_painter.cpp",
     "{r.x, r.y + r.h, r.w, h - r.y - r.h},",
     "{r.x, r.y + r.h, r.w, h - r.y - r.h - 1},"),
    # Files.
    ("read-only-file-system-as-general-failure", "src/posix/posix_files.cpp",
     "{EROFS, kErrorWriteProtected},",
     "{EROFS, kErrorGeneralFailure},"),
    ("write-of-nothing-taken-as-done", "src/posix/posix_io.cpp",
     "if (n == 0) return WriteEnd::kStuck;",
     "if (n == 0) break;"),
    ("recovery-copy-left-unlocked", "src/posix/posix_recovery.cpp",
     ".hold_lock = true}",
     ".hold_lock = false}"),
    ("recovery-copy-read-past-its-limit", "src/posix/posix_recovery.cpp",
     "static_cast<std::uint64_t>(st.st_size) > limit",
     "static_cast<std::uint64_t>(st.st_size) > limit * 2"),
    ("bidi-override-shown-raw", "src/platform/shown_text.cpp",
     "(c >= 0x202A && c <= 0x202E)",
     "(c >= 0x202A && c <= 0x202D)"),
    ("map-in-place-before-its-picture", "src/tool/command_run.cpp",
     "for (std::size_t at = outputs.size(); at-- > 0;) {",
     "for (std::size_t at = 0; at < outputs.size(); ++at) {"),
    ("gallery-in-place-before-its-flush", "src/tool/gallery/gallery_folder.cpp",
     "if (calls_.syncfs(FdOf(folder)) != 0) Failed(dir_, errno);",
     ""),
    ("gallery-failure-keeps-the-folders-it-made", "src/tool/gallery/gallery_folder.cpp",
     "for (auto it = parents_.rbegin(); it != parents_.rend(); ++it) (void)calls_.rmdir(it->c_str());",
     ""),
    ("text-buffer-flushed-a-byte-early", "src/platform/files.cpp",
     "if (f.fill == kTextBufferSize) Flush(f);",
     "if (f.fill == kTextBufferSize - 1) Flush(f);"),
    # Text.
    ("utf8-encodes-10000h-in-three-bytes", "src/platform/utf8.cpp",
     "} else if (c < 0x10000) {",
     "} else if (c <= 0x10000) {"),
    ("cp437-c-cedilla-wrong", "src/platform/cp437.cpp",
     "/* 80 */ 0x00C7,",
     "/* 80 */ 0x00C8,"),
    # Maps and levels in tavro-level.
    ("json-whole-number-checked-against-32-bits", "src/tool/maps/tiled_json.cpp",
     "v.natural <= static_cast<std::uint64_t>(INT_MAX)",
     "v.natural <= static_cast<std::uint64_t>(UINT_MAX)"),
    ("zlib-inflated-whole-before-the-limit", "src/tool/maps/layer_data.cpp",
     "while (result != Z_STREAM_END) {\n"
     "    if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));\n",
     "while (result != Z_STREAM_END) {\n"),
    ("zstd-inflated-whole-before-the-limit", "src/tool/maps/layer_data.cpp",
     "while (true) {\n"
     "    if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));\n",
     "while (true) {\n"),
    ("text-start-row-0-taken", "src/tool/forms/text_form.cpp",
     "if (x < 1 || x > last || y < 1 || y > last)",
     "if (x < 1 || x > last || y < 0 || y > last)"),
    ("diff-passes-over-a-start-moved-up-or-down", "src/tool/forms/diff.cpp",
     "if (ax == bx && ay == by) continue;",
     "if (ax == bx) continue;"),
    ("diff-status-0-when-only-a-start-moved", "src/tool/forms/diff.cpp",
     "<< Pair(bx, by) << \")\\n\";\n    differ = true;\n",
     "<< Pair(bx, by) << \")\\n\";\n"),
    ("fifo-read-before-a-writer-came", "src/posix/posix_files.cpp",
     "    code = AwaitWriter(FdOf(fd));",
     "    code = 0;"),
    ("merge-base-unsettled-unit-read-as-bytes", "src/tool/git/merge.cpp",
     "if (!sides_settled || base.unsettled[i]) {",
     "if (!sides_settled) {"),
    ("merge-bases-unsettled-alike-settle", "src/tool/git/merge.cpp",
     "const bool sides_settled = !ours.unsettled[i] && !theirs.unsettled[i];",
     "const bool sides_settled = true;"),
    ("merge-unsettled-base-taken-as-settled", "src/tool/git/merge.cpp",
     "    if (base.unsettled[UnitIndex(unit)]) {",
     "    if (false) {"),
    # Names on a terminal, check's JSON, take, and recovery copies without locks.
    ("take-refuses-the-last-row", "src/tool/git/merge.cpp",
     "*y < 1 || *y > kRows",
     "*y < 1 || *y >= kRows"),
    ("recovery-copy-that-grew-read-as-a-copy", "src/posix/posix_recovery.cpp",
     "    if (file.problem.empty() && got > limit) file.problem = \"too large for a recovery copy\";\n",
     ""),
    ("shown-text-lets-c1-through", "src/platform/shown_text.cpp",
     "if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;",
     "if (c < 0x20 || c == 0x7F) return false;"),
    ("shown-text-lets-del-through", "src/platform/shown_text.cpp",
     "if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;",
     "if (c < 0x20 || (c >= 0x80 && c < 0xA0)) return false;"),
    ("json-name-drops-bytes-that-are-no-utf8", "src/tool/forms/report_commands.cpp",
     "Json::error_handler_t::replace",
     "Json::error_handler_t::ignore"),
    ("json-status-of-the-last-file", "src/tool/forms/report_commands.cpp",
     "worst = std::max(worst, entry[\"status\"].get<int>());",
     "worst = entry[\"status\"].get<int>();"),
    ("check-finding-names-its-file-raw", "src/tool/forms/report_commands.cpp",
     "    run.out << ShownText(f.file);",
     "    run.out << f.file;"),
    ("input-name-shown-raw", "src/tool/common/input.cpp",
     "std::string ShownInput(std::string_view name) { return ShownText(InputName(name)); }",
     "std::string ShownInput(std::string_view name) { return InputName(name); }"),
    ("file-error-names-its-file-raw", "src/tool/common/tool_platform.cpp",
     "message = ShownText(file) + \": \";",
     "message = std::string(file) + \": \";"),
    ("recovery-copy-refused-where-locks-fail", "src/posix/posix_io.cpp",
     "locked == 0 || errno == ENOLCK || errno == EINVAL",
     "locked == 0 || errno == EINVAL"),
    ("recovery-writer-known-without-its-boot", "src/files/recovery_copy.cpp",
     "return now && now->boot == copy.boot && now->ticks == copy.start;",
     "return now && now->ticks == copy.start;"),
    ("recovery-writer-known-without-its-start", "src/files/recovery_copy.cpp",
     "return now && now->boot == copy.boot && now->ticks == copy.start;",
     "return now && now->boot == copy.boot;"),
    ("process-start-after-the-first-parenthesis", "src/posix/posix_recovery.cpp",
     "const std::size_t name_end = stat->rfind(')');",
     "const std::size_t name_end = stat->find(')');"),
    # The window and the editor's loop.
    ("changed-rows-sent-without-the-top-bar", "src/host/sdl_surface_painter.cpp",
     "const SDL_Rect changed{r.x, r.y + top, r.w, end - top};",
     "const SDL_Rect changed{r.x, top, r.w, end - top};"),
    ("changed-rows-sent-without-the-left-bar", "src/host/sdl_surface_painter.cpp",
     "const SDL_Rect changed{r.x, r.y + top, r.w, end - top};",
     "const SDL_Rect changed{0, r.y + top, r.w, end - top};"),
    ("idle-editor-asks-for-keys-in-a-loop", "src/host/keys/sdl_keyboard.cpp",
     "Collect(translator_.HasKeystroke() || !paused_ ? 0 : kIdleMilliseconds);",
     "Collect(0);"),
    ("idle-editor-wakes-every-millisecond", "src/host/keys/sdl_keyboard.cpp",
     "constexpr int kIdleMilliseconds = 10000;",
     "constexpr int kIdleMilliseconds = 1;"),
    ("no-display-opens-an-invisible-window", "src/host/sdl_display.cpp",
     "  if (!user_named && ShowsNothing(driver)) NoDisplay();\n",
     ""),
    # The Wayland window's buffers.
    ("wayland-damage-without-the-top-bar", "src/host/wayland/shm_rows.cpp",
     "u.damage_y = u.to.y + u.top;",
     "u.damage_y = u.top;"),
    ("wayland-catch-up-keeps-only-the-last-frame", "src/host/wayland/shm_rows.cpp",
     "if (o != i && !buffers_[o].whole) Join(buffers_[o].first, buffers_[o].end, first, end);",
     "if (o != i && !buffers_[o].whole) buffers_[o] = Stale{false, first, end};"),
    ("level-pictures-show-the-cursor", "src/render/compose.cpp",
     "  Current = 0;",
     "  Current = 1;"),
    # tavro-level new, sheet's places and the marks' colours.
    ("new-writes-over-a-dangling-link", "src/tool/forms/new_level.cpp",
     "std::filesystem::exists(std::filesystem::symlink_status(path, ec))",
     "std::filesystem::exists(std::filesystem::status(path, ec))"),
    ("new-from-dots-walled-in-cells", "src/tool/forms/new_level.cpp",
     "reached[(x - 1) * kRows + (y - 1)] ? kDot : 0;",
     "kDot;"),
    ("sheet-places-row-first", "src/tool/pictures/sheet.cpp",
     "places << at % layout.columns + 1 << \",\" << at / layout.columns + 1",
     "places << at / layout.columns + 1 << \",\" << at % layout.columns + 1"),
    ("diff-outline-red-again", "src/tool/pictures/diff_picture.h",
     "kChangeColour{214, 200, 247};",
     "kChangeColour{255, 60, 40};"),
]

UNIT_PROGRAMS = ["tavro_unit_tests", "tavro_host_tests", "tavro_tool_tests"]
# (script under tests/e2e, test): the real editor in a window, for what only a whole process
# shows; the editor itself is built with the unit programs, which depend on it.
E2E_TESTS = [
    ("editor_test.py", "EditorTest.test_an_idle_editor_sleeps_until_its_next_event"),
]
E2E_FAILED = re.compile(r"^(?:FAIL|ERROR): (test_\w+)", re.M)
WINDOW_DEPTHS = [24, 16]
FAILED = re.compile(r"^\[  FAILED  \] (\S+\.\S+)", re.M)


def run(command, **kwargs):
    # A failing test may print the bytes it was given, UTF-8 or not.
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", **kwargs)


def tree_files():
    listed = run(["git", "-C", ROOT, "ls-files", "-co", "--exclude-standard", "-z"])
    if listed.returncode != 0:
        sys.exit("mutants: not a git working tree: " + listed.stdout)
    return [f for f in listed.stdout.split("\0") if f and os.path.isfile(os.path.join(ROOT, f))]


def sync_copy(source):
    """Copies the working tree to `source`, rewriting only the files that differ, so that the
    build there stays incremental."""
    for name in tree_files():
        src, dst = os.path.join(ROOT, name), os.path.join(source, name)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)


def build(source, build_dir, jobs):
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        configured = run(["cmake", "-S", source, "-B", build_dir,
                          "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTAVRO_BUILD_BENCH=OFF"])
        if configured.returncode != 0:
            return configured.stdout
    built = run(["cmake", "--build", build_dir, "-j%d" % jobs, "--target"] + UNIT_PROGRAMS)
    return None if built.returncode == 0 else built.stdout


def failing_tests(source, build_dir):
    """The names of the tests that fail, each with where it ran."""
    failures = []
    tests = os.path.join(build_dir, "tests")
    for program in UNIT_PROGRAMS:
        result = run([os.path.join(tests, program)], cwd=tests)
        names = sorted(set(FAILED.findall(result.stdout)))
        failures += names
        if result.returncode != 0 and not names:
            failures.append("%s (ended with status %d)" % (program, result.returncode))
    if shutil.which("Xvfb"):
        with_xvfb = os.path.join(source, "tests", "e2e", "with_xvfb.sh")
        for depth in WINDOW_DEPTHS:
            result = run([with_xvfb, "--depth", str(depth), "env", "TAVRO_TEST_VIDEODRIVER=x11",
                          os.path.join(tests, "tavro_host_tests"),
                          "--gtest_filter=SdlVideoTest.*"], cwd=tests)
            names = sorted(set(FAILED.findall(result.stdout)))
            failures += ["%s (X11, %d-bit)" % (n, depth) for n in names]
            if result.returncode != 0 and not names:
                failures.append("window tests on X11 at %d bits (ended with status %d)" %
                                (depth, result.returncode))
    if shutil.which("Xvfb") and shutil.which("xdotool"):
        editor = os.path.join(build_dir, "src", "tavro")
        for script, test in E2E_TESTS:
            result = run([sys.executable, os.path.join(source, "tests", "e2e", script), editor,
                          test], env=dict(os.environ, LP_NUM_THREADS="1"))
            names = sorted(set(E2E_FAILED.findall(result.stdout)))
            failures += ["%s.%s (e2e)" % (test.split(".")[0], n) for n in names]
            if result.returncode != 0 and not names:
                failures.append("%s (ended with status %d)" % (test, result.returncode))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("-j", "--jobs", type=int, default=8, help="parallel build jobs")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    known = {m[0] for m in MUTANTS}
    unknown = [n for n in args.names if n not in known]
    if unknown:
        sys.exit("mutants: no such mutant: " + ", ".join(unknown))
    chosen = [m for m in MUTANTS if not args.names or m[0] in args.names]
    if not shutil.which("Xvfb"):
        print("mutants: Xvfb is missing: the window tests on X11 do not run", file=sys.stderr)
    elif not shutil.which("xdotool"):
        print("mutants: xdotool is missing: the tests of the real editor do not run",
              file=sys.stderr)

    source, build_dir = os.path.join(args.dir, "src"), os.path.join(args.dir, "build")
    sync_copy(source)
    for name, path, original, _ in chosen:
        with open(os.path.join(source, path)) as f:
            count = f.read().count(original)
        if count != 1:
            print("mutants: %s: the original occurs %d times in %s" % (name, count, path),
                  file=sys.stderr)
            return 2
    error = build(source, build_dir, args.jobs)
    if error is not None:
        print(error + "\nmutants: the tree as it is does not build", file=sys.stderr)
        return 2
    failures = failing_tests(source, build_dir)
    if failures:
        print("mutants: the tree as it is fails: " + ", ".join(failures), file=sys.stderr)
        return 2

    rows = []
    for name, path, original, planted in chosen:
        print("mutants: %s ..." % name, file=sys.stderr, flush=True)
        full = os.path.join(source, path)
        with open(full) as f:
            text = f.read()
        try:
            with open(full, "w") as f:
                f.write(text.replace(original, planted))
            error = build(source, build_dir, args.jobs)
            caught = None if error is not None else failing_tests(source, build_dir)
        finally:
            with open(full, "w") as f:
                f.write(text)
        rows.append((name, path, caught))
    error = build(source, build_dir, args.jobs)
    if error is not None:
        print(error + "\nmutants: the tree does not build again", file=sys.stderr)
        return 2

    print("| mutant | file | caught by |")
    print("|---|---|---|")
    for name, path, caught in rows:
        if caught is None:
            shown = "**does not build** (a mutant must be a program that builds)"
        elif not caught:
            shown = "**survived**"
        else:
            shown = ", ".join(caught[:3])
            if len(caught) > 3:
                shown += " and %d more" % (len(caught) - 3)
        print("| %s | %s | %s |" % (name, path, shown))
    survivors = [name for name, _, caught in rows if caught == []]
    broken = [name for name, _, caught in rows if caught is None]
    print("\n%d of %d mutants caught%s" % (len(rows) - len(survivors) - len(broken), len(rows),
                                         "; survived: " + ", ".join(survivors)
                                         if survivors else ""))
    if broken:
        print("do not build: " + ", ".join(broken))
        return 2
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
