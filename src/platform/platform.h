#pragma once
// The machine under the editor. The core never talks to the host itself: it calls the
// services declared in this folder, which reach the host only through the small interfaces
// gathered here. The real program installs SDL2 and POSIX implementations (host_platform.h);
// the tests install fakes.

namespace tavro {

class ProcessHost;
class ConsoleHost;
class VideoHost;
class KeyboardHost;
class FileHost;
class RecoveryHost;

struct Platform {
  ProcessHost* process = nullptr;
  ConsoleHost* console = nullptr;
  VideoHost* video = nullptr;
  KeyboardHost* keyboard = nullptr;
  FileHost* files = nullptr;
  RecoveryHost* recovery = nullptr;  // none: no recovery copies
};

// Makes p the platform every service uses from now on. The pointers must outlive their use.
void InstallPlatform(const Platform& p);
const Platform& InstalledPlatform();

}  // namespace tavro
