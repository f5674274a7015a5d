#pragma once
// Files: the file variables of the level files and the operations on them. Every operation
// but BindFile may fail; a failure is kept as the pending I/O error, and the CheckIO that
// follows each operation (or each step of several) turns it into the fatal error with its
// number. While an error is pending, operations do nothing, so the check reports the first
// failure. A variable that fails while open is given up at once: a file being created never
// takes the place of the old one unless its CloseFile succeeds.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/checked.h"

namespace tavro {

// The numbers of file failures, as the user sees them.
inline constexpr std::uint16_t kErrorFileNotFound = 2;
inline constexpr std::uint16_t kErrorPathNotFound = 3;
inline constexpr std::uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint16_t kErrorAccessDenied = 5;
inline constexpr std::uint16_t kErrorShortRead = 100;   // the file ended before the block did
inline constexpr std::uint16_t kErrorShortWrite = 101;  // the disk is full
// An operation on a variable that is not open the way the operation needs.
inline constexpr std::uint16_t kErrorFileNotOpen = 103;
inline constexpr std::uint16_t kErrorWriteProtected = 150;
inline constexpr std::uint16_t kErrorDriveNotReady = 152;
inline constexpr std::uint16_t kErrorGeneralFailure = 162;

// The host's files. Each call returns 0, or the number of its failure.
class FileHost {
 public:
  virtual ~FileHost() = default;
  // Opens a new file that is to take the place of `name` (or to be created under it) when
  // Close succeeds. Until then, and after any failure, the old file stays exactly as it was.
  virtual std::uint16_t Create(const std::string& name, int& handle) = 0;
  // Opens the existing file `name` for reading, with write access asked for as well.
  virtual std::uint16_t Open(const std::string& name, int& handle) = 0;
  // Writes all the bytes, or fails.
  virtual std::uint16_t Write(int handle, std::span<const std::uint8_t> bytes) = 0;
  // Fills `into`, or fewer bytes (`got`) only where the file ends.
  virtual std::uint16_t Read(int handle, std::span<std::uint8_t> into, std::size_t& got) = 0;
  // The handle is gone afterwards, whatever the result; a created file is now in place.
  virtual std::uint16_t Close(int handle) = 0;
  // Gives up a handle after a failure: a created file is thrown away.
  virtual void Abandon(int handle) = 0;
  // Why the last call that failed did, in the host's words; empty when the host has none.
  virtual std::string FailureReason() const { return ""; }
};

enum class FileState : std::uint8_t { kClosed, kBlock, kTextOutput };

// What block and text files share. A variable starts closed, with no name.
struct FileVar {
  FileState state = FileState::kClosed;
  int handle = 0;
  std::string name;
  std::uint16_t record_size = 0;  // the unit of a block file's counts, in bytes
};

// A file read and written in blocks of records.
struct BlockFile : FileVar {};

// A file written as characters, through a buffer that goes to the host each time it is full
// and at close.
inline constexpr std::size_t kTextBufferSize = 128;
struct TextFile : FileVar {
  std::array<std::uint8_t, kTextBufferSize> buffer{};
  std::uint16_t fill = 0;
};

// Names the variable, which must be closed, and leaves it closed. Cannot fail.
void BindFile(FileVar& f, std::string_view name);
// Creates the bound file for writing, record_size bytes to a record.
void CreateFile(BlockFile& f, std::uint16_t record_size);
void CreateFile(TextFile& f);
// Opens the bound, existing file for reading and writing, record_size bytes to a record.
void OpenFile(BlockFile& f, std::uint16_t record_size);
// One transfer of `count` records; fewer written is 101, fewer read is 100 (the records
// that were there are already in `into`).
void WriteBlock(BlockFile& f, const void* from, std::uint16_t count);
void ReadBlock(BlockFile& f, void* into, std::uint16_t count);
void WriteText(TextFile& f, std::string_view text);
void WriteChar(TextFile& f, char c);
// Decimal digits only: no sign, no leading zeros, no padding; 0 is "0".
void WriteNumber(TextFile& f, std::uint32_t n);
// CR LF.
void EndLine(TextFile& f);
// A text file's buffer goes to the host first. Nothing is appended to the file.
void CloseFile(BlockFile& f);
void CloseFile(TextFile& f);

// The I/O check: a pending error ends the program with its number, naming the caller.
void CheckIO(Where where = Where::current());

// Why the last failed operation failed, in words for the user ("No such file or directory").
// It outlives the check, so that the program's last words can give it.
std::string LastFileFailure();

}  // namespace tavro
