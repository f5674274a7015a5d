#pragma once
// A gallery's folder, all or nothing: the new gallery is built in a folder of its own beside
// DIR, made new and private, where every file is one it creates itself (so no link planted in
// DIR is ever written through), and is put in DIR's place only when it is whole, with a single
// flush of the file system before. On any failure before that, what was made goes and DIR
// stays exactly as it was.
//
// DIR may be new, empty or an earlier gallery; a folder that holds anything a gallery does
// not make is refused, since the old gallery goes once the new one is in place.

#include <string>
#include <string_view>
#include <vector>

#include "posix/posix_io.h"

namespace tavro::level_tool {

class GalleryFolder {
 public:
  // Refuses a DIR that is no folder, holds what no gallery makes, or holds one of `inputs`.
  GalleryFolder(const FileCalls& calls, const std::string& dir,
                const std::vector<std::string>& inputs);
  // Without Place, everything made is removed.
  ~GalleryFolder();
  GalleryFolder(const GalleryFolder&) = delete;
  GalleryFolder& operator=(const GalleryFolder&) = delete;

  // Makes the new folder and its "levels" folder beside DIR, and any missing folder on the
  // way to it.
  void Start();
  // A new file of the gallery, by its name inside it ("levels/L.png").
  void Add(const std::string& name, std::string_view bytes);
  // Puts the new gallery in DIR's place; the old one goes.
  void Place();

 private:
  [[noreturn]] void Failed(const std::string& name, int error) const;
  void RemoveMade();

  const FileCalls& calls_;
  std::string dir_;                   // as given, for messages
  std::string target_;                // DIR with no link in it
  bool old_ = false;                  // DIR is there already
  std::string new_;                   // the new gallery's folder while it is built
  std::vector<std::string> parents_;  // folders made on the way to DIR, outermost first
  std::vector<std::string> made_;     // what is made in the new folder, in order
  bool placed_ = false;
};

}  // namespace tavro::level_tool
