#pragma once
// The one way the program owns what a library hands out: an SDL window, a C library object, a
// Wayland proxy, a file descriptor. Each owner frees its resource with the library's own
// function when it goes, whichever way the scope is left, so no path forgets a free or frees
// twice. Pointers are held by Owned; handles that are plain values, such as descriptors, by
// OwnedValue with the value that means "none".

#include <memory>
#include <utility>

namespace tavro {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* resource) const {
    Free(resource);
  }
};

// A pointer freed by Free: Owned<SDL_Window, SDL_DestroyWindow>.
template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// A handle that is a value, freed by Free unless it is kNone: OwnedValue<int, ::close, -1>.
template <class T, auto Free, T kNone>
class OwnedValue {
 public:
  OwnedValue() = default;
  explicit OwnedValue(T value) : value_(value) {}
  OwnedValue(OwnedValue&& other) noexcept : value_(other.release()) {}
  OwnedValue& operator=(OwnedValue&& other) noexcept {
    reset(other.release());
    return *this;
  }
  OwnedValue(const OwnedValue&) = delete;
  OwnedValue& operator=(const OwnedValue&) = delete;
  ~OwnedValue() { reset(); }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != kNone; }
  // Gives the handle up without freeing it.
  T release() { return std::exchange(value_, kNone); }
  void reset(T value = kNone) {
    if (value_ != kNone) Free(value_);
    value_ = value;
  }

 private:
  T value_ = kNone;
};

}  // namespace tavro
