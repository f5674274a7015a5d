// Watches a program's window from outside, as the X server sees it, and prints what it saw.
//
//   tavro_observer [--keys N --pair KEY1,KEY2 ...] [--check X,Y,W,H] -- PROGRAM ARGS...
//
// It selects SubstructureNotify on the root window, then forks and execs the program, and
// prints, in milliseconds after the exec:
//   map-ms T      the first MapNotify of an ordinary top-level window;
//   damage-ms T   the first DamageNotify of that window (DAMAGE extension): its first pixels.
// Then, for each --pair, it presses the two keys in turn N times with XTEST (after one press
// of each that is not counted) and prints one line
//   keys KEY1,KEY2 US1 US2 ...
// of the microseconds from each press to the window's damage that showed it: the last of the
// damage events that came until the window stayed quiet for a while, so that a key shown in
// two presents is timed to the second. After each key it reads the rectangle --check of the
// window back (the whole window by default) and fails unless the picture changed. Last it
// prints the program's resident memory, "rss-kb N", and kills it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A present takes about a millisecond; a program that shows a key in two presents has made
// its second well within this.
constexpr auto kQuiet = std::chrono::milliseconds(3);
constexpr auto kTimeout = std::chrono::seconds(10);

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "tavro_observer: %s\n", why.c_str());
  std::exit(1);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Options {
  int keys = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  int check[4] = {0, 0, 0, 0};  // x, y, w, h; w 0: the whole window
  char** program = nullptr;
};

Options Parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) Fail("a value is missing after " + a);
    const std::string v = argv[++i];
    if (a == "--keys") {
      o.keys = std::atoi(v.c_str());
    } else if (a == "--pair") {
      const auto comma = v.find(',');
      if (comma == std::string::npos) Fail("--pair takes KEY1,KEY2");
      o.pairs.emplace_back(v.substr(0, comma), v.substr(comma + 1));
    } else if (a == "--check") {
      if (std::sscanf(v.c_str(), "%d,%d,%d,%d", &o.check[0], &o.check[1], &o.check[2],
                      &o.check[3]) != 4)
        Fail("--check takes X,Y,W,H");
    } else {
      Fail("unknown option " + a);
    }
  }
  if (i + 1 >= argc) Fail("usage: tavro_observer [options] -- PROGRAM ARGS...");
  o.program = argv + i + 1;
  return o;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone before we looked

class Observer {
 public:
  Observer() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Fail("cannot open the display");
    int error_base = 0;
    if (!XDamageQueryExtension(display_, &damage_event_, &error_base))
      Fail("the X server has no DAMAGE extension");
    int major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &error_base, &error_base, &major, &minor))
      Fail("the X server has no XTEST extension");
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }

  // Starts the program; returns when its window has shown its first pixels.
  void Start(char** program) {
    // The child notes the moment of its exec here, for the parent to count from.
    auto* exec_time = static_cast<Clock::time_point*>(mmap(nullptr, sizeof(Clock::time_point),
                                                           PROT_READ | PROT_WRITE,
                                                           MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (exec_time == MAP_FAILED) Fail("mmap failed");
    child_ = fork();
    if (child_ < 0) Fail("fork failed");
    if (child_ == 0) {
      *exec_time = Clock::now();
      execvp(program[0], program);
      std::_Exit(127);
    }
    const auto deadline = Clock::now() + kTimeout;
    Clock::time_point mapped{}, drawn{};
    while (drawn == Clock::time_point{}) {
      XEvent e;
      const Clock::time_point at = NextEvent(e, deadline);
      if (at == Clock::time_point{}) Fail("the program showed no window in time");
      if (e.type == CreateNotify) {
        // Watched from its creation, so that no drawing before the map goes unseen.
        damages_.push_back(
            XDamageCreate(display_, e.xcreatewindow.window, XDamageReportRawRectangles));
      } else if (e.type == MapNotify && !e.xmap.override_redirect && window_ == 0) {
        window_ = e.xmap.window;
        mapped = at;
      } else if (e.type == damage_event_ + XDamageNotify && window_ != 0 &&
                 reinterpret_cast<XDamageNotifyEvent&>(e).drawable == window_) {
        drawn = at;
      }
    }
    std::printf("map-ms %.3f\ndamage-ms %.3f\n", Ms(mapped - *exec_time), Ms(drawn - *exec_time));
    std::fflush(stdout);
    munmap(exec_time, sizeof(Clock::time_point));
  }

  // Presses and releases the key, and returns the time from the press to the last damage
  // of the window before the picture in `check` differed from `shown` and the window went
  // quiet; `shown` becomes the new picture. No such damage in time is a zero time.
  Clock::duration PressAndTime(KeyCode key, const int (&check)[4], std::uint64_t& shown) {
    WaitQuiet();
    // Before the request leaves: the program may draw before this process runs again.
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XFlush(display_);
    Clock::time_point last{};
    for (;;) {
      XEvent e;
      Clock::time_point at = NextEvent(e, pressed + kTimeout);
      if (at == Clock::time_point{}) break;
      if (!IsDamageOfWindow(e)) continue;
      last = at;
      // A key may be shown in more than one present: the last of them counts.
      while ((at = NextEvent(e, last + kQuiet)) != Clock::time_point{}) {
        if (IsDamageOfWindow(e)) last = at;
      }
      const std::uint64_t now = Picture(check);
      if (now != shown) {
        shown = now;
        break;
      }
    }
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XSync(display_, False);
    return last == Clock::time_point{} ? Clock::duration{} : last - pressed;
  }

  // A checksum of the rectangle of the window's picture.
  std::uint64_t Picture(const int (&r)[4]) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window_, &a)) Fail("the window is gone");
    const int w = r[2] > 0 ? r[2] : a.width;
    const int h = r[2] > 0 ? r[3] : a.height;
    XImage* image = XGetImage(display_, window_, r[0], r[1], static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) Fail("cannot read the window back");
    std::uint64_t sum = 1469598103934665603ULL;  // FNV-1a
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        sum = (sum ^ XGetPixel(image, x, y)) * 1099511628211ULL;
      }
    }
    XDestroyImage(image);
    return sum;
  }

  KeyCode Key(const std::string& name) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) Fail("no key " + name);
    return code;
  }

  long ResidentKb() const {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    Fail("no resident memory for the program");
  }

  void Kill() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = 0;
  }

 private:
  bool IsDamageOfWindow(const XEvent& e) const {
    return e.type == damage_event_ + XDamageNotify &&
           reinterpret_cast<const XDamageNotifyEvent&>(e).drawable == window_;
  }

  // The next event, and when it came; a zero time when the deadline passed first.
  Clock::time_point NextEvent(XEvent& e, Clock::time_point deadline) {
    for (;;) {
      if (XPending(display_) > 0) {
        XNextEvent(display_, &e);
        return Clock::now();
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0) return {};
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      // poll counts in milliseconds; for the last one, spin.
      poll(&p, 1, static_cast<int>(left.count() / 1000));
    }
  }

  // Until the window has not been drawn in for a while: nothing of the last key is left.
  void WaitQuiet() {
    XSync(display_, False);
    XEvent e;
    while (NextEvent(e, Clock::now() + kQuiet) != Clock::time_point{}) {
    }
  }

  Display* display_ = nullptr;
  int damage_event_ = 0;
  pid_t child_ = 0;
  Window window_ = 0;
  std::vector<Damage> damages_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Observer observer;
  observer.Start(o.program);
  for (const auto& [first, second] : o.pairs) {
    const KeyCode keys[2] = {observer.Key(first), observer.Key(second)};
    std::uint64_t shown = observer.Picture(o.check);
    // Not timed: the first key may come before the program reads keys.
    for (const KeyCode key : keys) {
      if (observer.PressAndTime(key, o.check, shown) == Clock::duration{})
        Fail("the picture did not change on " + first + " or " + second);
    }
    std::string line = "keys " + first + "," + second;
    for (int i = 0; i < o.keys; ++i) {
      const auto spent = observer.PressAndTime(keys[i % 2], o.check, shown);
      if (spent == Clock::duration{})
        Fail("key " + std::to_string(i) + " did not change the picture");
      line += " " +
              std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf("rss-kb %ld\n", observer.ResidentKb());
  observer.Kill();
  return 0;
}
