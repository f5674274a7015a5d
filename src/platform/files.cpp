/*
 * Carries out the file operations on the installed host and keeps their first failure until
 * CheckIO ends the program with it. Ready guards the operations that can fail, and Fail records
 * the code and its reason and abandons an open handle. Text collects in the variable's buffer and
 * reaches the host through Flush. The pending error is shared by all file variables, so a failure
 * on one stops the guarded operations on the others too.
 */
#include "platform/files.h"

#include "platform/fatal.h"
#include "platform/platform.h"

namespace tavro {

namespace {

std::uint16_t pending_error = 0;
std::string failure_reason;

FileHost& Host() { return *InstalledPlatform().files; }

// Keeps the failure for the next check. A variable that is still open is given up, so that
// no half-written file can ever take the place of a good one.
void Fail(FileVar& f, std::uint16_t code) {
  // Codes 100 and 103 are detected by the functions below, so their words come from here and not
  // from the host.
  if (code == kErrorShortRead) {
    failure_reason = "the file ends too soon";
  } else if (code == kErrorFileNotOpen) {
    failure_reason = "the file is not open";
  } else {
    // Asked before Abandon, so that the reason is still that of this failure.
    failure_reason = Host().FailureReason();
    if (failure_reason.empty()) failure_reason = "error " + std::to_string(code);
  }
  if (f.state != FileState::kClosed) {
    Host().Abandon(f.handle);
    f.state = FileState::kClosed;
  }
  pending_error = code;
}

// True when the operation may go ahead: nothing pending, and the variable in `needed`.
bool Ready(FileVar& f, FileState needed) {
  if (pending_error != 0) return false;
  // A variable that is open in another way is abandoned by Fail, not merely refused.
  if (f.state != needed) {
    Fail(f, kErrorFileNotOpen);
    return false;
  }
  return true;
}

void Create(FileVar& f, FileState as, std::uint16_t record_size) {
  if (!Ready(f, FileState::kClosed)) return;
  if (const std::uint16_t code = Host().Create(f.name, f.handle)) return Fail(f, code);
  f.state = as;
  f.record_size = record_size;
}

void Flush(TextFile& f) {
  const std::uint16_t code = Host().Write(f.handle, std::span(f.buffer.data(), f.fill));
  f.fill = 0;
  if (code != 0) Fail(f, code);
}

void Close(FileVar& f) {
  const std::uint16_t code = Host().Close(f.handle);
  // Marked closed before Fail, which would otherwise abandon a handle that is already gone.
  f.state = FileState::kClosed;
  if (code != 0) Fail(f, code);
}

}  // namespace

void BindFile(FileVar& f, std::string_view name) {
  f.state = FileState::kClosed;
  f.name = std::string(name);
}

void CreateFile(BlockFile& f, std::uint16_t record_size) {
  Create(f, FileState::kBlock, record_size);
}

void CreateFile(TextFile& f) {
  Create(f, FileState::kTextOutput, 1);
  // Drops characters left behind if an earlier use was abandoned with a part-filled buffer.
  f.fill = 0;
}

void OpenFile(BlockFile& f, std::uint16_t record_size) {
  if (!Ready(f, FileState::kClosed)) return;
  if (const std::uint16_t code = Host().Open(f.name, f.handle)) return Fail(f, code);
  f.state = FileState::kBlock;
  f.record_size = record_size;
}

void WriteBlock(BlockFile& f, const void* from, std::uint16_t count) {
  if (!Ready(f, FileState::kBlock)) return;
  const std::span bytes(static_cast<const std::uint8_t*>(from), std::size_t{count} * f.record_size);
  if (const std::uint16_t code = Host().Write(f.handle, bytes)) Fail(f, code);
}

void ReadBlock(BlockFile& f, void* into, std::uint16_t count) {
  if (!Ready(f, FileState::kBlock)) return;
  const std::span bytes(static_cast<std::uint8_t*>(into), std::size_t{count} * f.record_size);
  std::size_t got = 0;
  if (const std::uint16_t code = Host().Read(f.handle, bytes, got)) return Fail(f, code);
  if (got < bytes.size()) Fail(f, kErrorShortRead);
}

void WriteChar(TextFile& f, char c) {
  if (!Ready(f, FileState::kTextOutput)) return;
  // The fill is below 128 here, since reaching 128 flushes the buffer and resets it.
  f.buffer[f.fill++] = static_cast<std::uint8_t>(c);
  if (f.fill == kTextBufferSize) Flush(f);
}

void WriteText(TextFile& f, std::string_view text) {
  for (const char c : text) WriteChar(f, c);
}

void WriteNumber(TextFile& f, std::uint32_t n) {
  // Ten digits hold the largest value, 4294967295. They are stored lowest first and written
  // backwards: 305 is stored as 5, 0, 3.
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) WriteChar(f, digits[--count]);
}

void EndLine(TextFile& f) { WriteText(f, "\r\n"); }

void CloseFile(BlockFile& f) {
  if (!Ready(f, FileState::kBlock)) return;
  Close(f);
}

void CloseFile(TextFile& f) {
  if (!Ready(f, FileState::kTextOutput)) return;
  if (f.fill > 0) {
    Flush(f);
    // The failed Flush has abandoned the handle, so Close must not use it.
    if (pending_error != 0) return;
  }
  Close(f);
}

void CheckIO(Where where) {
  if (pending_error == 0) return;
  const std::uint16_t code = pending_error;
  pending_error = 0;
  RunError(code, where);
}

std::string LastFileFailure() { return failure_reason; }

}  // namespace tavro
