/*
 * Tavro levels in Tiled: File > Open takes NAME.RAW, and Save writes NAME.RAW and its
 * NAME.LEV. The extension knows nothing of the level files themselves: tavro-level turns
 * the level into a TMX map on the way in and the map back into both files on the way out, so
 * a map that holds no level is refused with tavro-level's own reason and nothing is written.
 *
 * tavro-level is found on PATH, or where the environment variable TAVRO_LEVEL says.
 */

var kSetting = "TAVRO_LEVEL";

// The tool's program, and what to say when it does not run: where it was looked for, or that
// what was found there did not run to its end.
function tool() {
  var env = new Process();
  var named = env.getEnv(kSetting);
  if (named)
    return { program: named, missing: kSetting + " names " + named +
             ", which cannot be run; set it to tavro-level's path, or unset it to use PATH" };
  var path = env.getEnv("PATH").split(":");
  for (var i = 0; i < path.length; ++i) {
    var found = (path[i] || ".") + "/tavro-level";
    if (File.exists(found)) return { program: found, missing: "" };
  }
  return { program: "tavro-level", missing: "tavro-level is not on PATH; install it, " +
           "or set " + kSetting + " to its path" };
}

// Runs a program to its end: what it printed, or an Error with its message. Tiled gives
// -1 both for a program that cannot be started and for one that crashed.
function run(program, args, missing) {
  var p = new Process();
  var status = p.exec(program, args, false);
  var out = p.readStdOut();
  var err = p.readStdErr();
  if (status === -1) {
    if (File.exists(program) || !missing)
      throw new Error(program + " did not run to its end: it crashed, or cannot be started");
    throw new Error(missing);
  }
  if (status !== 0) {
    var line = err.split("\n")[0] || out.split("\n")[0] || program + " ended with status " + status;
    throw new Error(line);
  }
  return out;
}

function runTool(args, map) {
  var t = tool();
  try {
    return run(t.program, args, t.missing);
  } catch (e) {
    // The map lives in a private folder for the call's length; name what the user named.
    throw new Error(e.message.split(map.temporary + ": ").join(map.shown ? map.shown + ": " : ""));
  }
}

// Where one call's map goes, named after the level. The user's runtime folder is private
// to the user, so a folder of ours in it is made once and kept, and each call's files get
// names of their own; without one, each call makes a private folder with mktemp.
function scratch(fileName) {
  var base = FileInfo.completeBaseName(fileName) || "level";
  var runtime = new Process().getEnv("XDG_RUNTIME_DIR");
  var folder = "";
  var name;
  if (runtime && File.exists(runtime)) {
    var ours = runtime + "/tavro-tiled";
    if (!File.exists(ours) && !File.makePath(ours)) throw new Error("cannot make " + ours);
    name = ours + "/" + base + "-" + Date.now().toString(36) + Math.random().toString(36).slice(2);
  } else {
    folder = run("mktemp", ["-d", "-t", "tavro-tiled.XXXXXXXX"],
                 "mktemp cannot be run, so there is no folder for the map").trim();
    name = folder + "/" + base;
  }
  return { folder: folder, map: name + ".tmx", tiles: name + "-tiles.png" };
}

// Removes the call's files, and the folder it made for them.
function clean(where) {
  [where.map, where.tiles].forEach(function (file) {
    if (File.exists(file)) File.remove(file);
  });
  if (where.folder) run("rmdir", ["--", where.folder], "rmdir cannot be run");
}

// The tile set's picture that the extension carries, so that a map opened here and saved
// as TMX elsewhere still finds its tiles.
function tilesPicture() {
  var picture = tiled.extensionsPath + "/tavro/tavro-tiles.png";
  return File.exists(picture) ? picture : "";
}

function xmlText(text) {
  return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

// The map names the tile set's picture that tavro-level wrote beside it; it is pointed at the
// extension's own copy of that picture.
function pointAtOurPicture(where) {
  var picture = tilesPicture();
  if (!picture) return;
  var file = new TextFile(where.map, TextFile.ReadOnly);
  var text = file.readAll();
  file.close();
  var written = '<image source="' + xmlText(FileInfo.fileName(where.tiles)) + '"';
  if (text.indexOf(written) < 0) throw new Error("tavro-level's map names no picture " + written);
  file = new TextFile(where.map, TextFile.WriteOnly);
  file.write(text.split(written).join('<image source="' + xmlText(picture) + '"'));
  file.commit();
}

// Tiled shows the error of a format's write in its dialog but not on the command line of
// --export-map (a read's error it shows in both); its console shows this line in both.
function told(message) {
  console.error(message);
  return message;
}

// File names go after "--" or in "--output=", so that none is taken for an option.
function read(fileName) {
  var where = scratch(fileName);
  try {
    runTool(["to-tmx", "--output=" + where.map, "--", fileName],
            { temporary: where.map, shown: "" });
    pointAtOurPicture(where);
    return tiled.mapFormat("tmx").read(where.map);
  } finally {
    clean(where);
  }
}

function write(map, fileName) {
  var where = null;
  try {
    where = scratch(fileName);
    var error = tiled.mapFormat("tmx").write(map, where.map);
    if (error) return told(error);
    var shown = FileInfo.fileName(fileName);
    runTool(["from-tmx", "--output=" + fileName, "--export", "--", where.map],
            { temporary: where.map, shown: shown });
    return "";
  } catch (e) {
    return told(e.message);
  } finally {
    if (where) clean(where);
  }
}

tiled.registerMapFormat("tavro", {
  name: "Tavro level",
  extension: "RAW",
  read: read,
  write: write,
});
