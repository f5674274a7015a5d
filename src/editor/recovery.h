#pragma once
// The editor's safety net: it knows whether the level differs from what was last saved or
// loaded, and keeps the unsaved level in a recovery copy outside the level's folder, so that
// no ending loses it. Nothing here changes what a key does, what is saved, or what the
// program prints on standard output; all it says goes to standard error.

#include <string_view>

namespace tavro {

// The new level counts as saved, and no copy is kept: the state InitialiseModel leaves.
void ResetRecovery();
// Starts keeping copies of the level of StrFile2, `name` being the name the user gave it.
// Says on standard error when copies of it from before exist (they are never loaded), or
// when no copy can be kept.
void StartRecovery(std::string_view name);
// The level as the frame just shown has it; the copy keeps this state.
void NoteShownLevel();
// L is reading the level file: should it fail, the words at the end name the file and why.
void NoteLoadStarts();
// After a save or a load: the level equals its file.
void NoteLevelSaved();
// True while the level differs from what was last saved or loaded.
bool LevelUnsaved();
// Brings the copy up to date with the level shown; the loop calls it while no key waits.
void KeepRecoveryCopy();

}  // namespace tavro
