/*
 * Reads whole files into memory and replaces sets of files by way of temporaries written beside
 * them. A set goes through two passes: first each content is written to its own temporary and
 * flushed, then the temporaries are renamed over their targets in the order given. Failures come
 * back as false with a message that starts with the path, and no state is kept between calls.
 */
#include "ide_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

namespace ide {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string &Path, std::string &Bytes, std::string &Error) {
  std::error_code EC;
  // A directory can be opened read-only and would fail only at the first read, so the kind is
  // tested first.
  if (!fs::is_regular_file(Path, EC)) {
    Error = Path + ": not a file";
    return false;
  }
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  // Gathered here and moved out at the end, so a failed read leaves the caller's Bytes as it was.
  std::string Out;
  char Chunk[65536];
  for (;;) {
    const ssize_t N = ::read(Fd, Chunk, sizeof Chunk);
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      Error = Path + ": " + std::strerror(errno);
      ::close(Fd);
      return false;
    }
    if (N == 0)
      break;
    Out.append(Chunk, std::size_t(N));
  }
  ::close(Fd);
  Bytes = std::move(Out);
  return true;
}

namespace {

bool WriteAll(int Fd, std::string_view Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    // A write may take fewer bytes than asked for; the loop goes on from Done.
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      return false;
    Done += std::size_t(N);
  }
  return true;
}

// Many small pieces go out a batch per call; a short write finishes its
// piece alone and the batch goes on from the next.
bool WriteContent(int Fd, const TFileWrite &F) {
  if (F.Pieces.empty())
    return WriteAll(Fd, F.Bytes);
  constexpr std::size_t Batch = 512;
  iovec Vec[Batch];
  for (std::size_t I = 0; I < F.Pieces.size();) {
    const std::size_t N = std::min(Batch, F.Pieces.size() - I);
    std::size_t Want = 0;
    for (std::size_t J = 0; J < N; ++J) {
      Vec[J].iov_base = const_cast<char *>(F.Pieces[I + J].data());
      Vec[J].iov_len = F.Pieces[I + J].size();
      Want += Vec[J].iov_len;
    }
    const ssize_t Did = ::writev(Fd, Vec, int(N));
    if (Did < 0 && errno == EINTR)
      continue;
    // A batch of nothing but empty pieces asks for 0 bytes and gets 0; that is progress, as the
    // loop below steps over them.
    if (Did <= 0 && Want > 0)
      return false;
    // With pieces of 10, 20 and 30 bytes and 15 written, the first is passed over, Left is 5, the
    // last 15 bytes of the second go out alone, and the next batch starts at the third.
    std::size_t Left = std::size_t(Did);
    for (; I < F.Pieces.size() && Left >= F.Pieces[I].size(); ++I)
      Left -= F.Pieces[I].size();
    if (Left > 0 && !WriteAll(Fd, F.Pieces[I++].substr(Left)))
      return false;
  }
  return true;
}

} // namespace

bool WriteFilesWhole(const std::vector<TFileWrite> &Files, std::string &Error, std::size_t *Landed) {
  if (Landed)
    *Landed = 0;
  std::vector<std::string> Temps;
  auto Abandon = [&Temps] {
    for (const std::string &T : Temps)
      ::unlink(T.c_str());
  };
  for (const TFileWrite &F : Files) {
    std::string Temp = F.Path + ".XXXXXX";
    const int Fd = ::mkstemp(Temp.data());
    if (Fd < 0) {
      Error = F.Path + ": cannot create a temporary file: " + std::strerror(errno);
      Abandon();
      return false;
    }
    Temps.push_back(Temp);
    // Keep the permissions of the file being replaced.
    struct stat St {};
    if (::stat(F.Path.c_str(), &St) == 0)
      ::fchmod(Fd, St.st_mode & 07777);
    else
      ::fchmod(Fd, 0644);
    const bool Ok = WriteContent(Fd, F) && ::fsync(Fd) == 0;
    // Closing may overwrite errno, so it is kept for the message.
    const int SavedErrno = errno;
    ::close(Fd);
    if (!Ok) {
      Error = F.Path + ": " + std::strerror(SavedErrno);
      Abandon();
      return false;
    }
  }
  for (std::size_t I = 0; I < Files.size(); ++I) {
    if (Landed)
      *Landed = I;
    if (::rename(Temps[I].c_str(), Files[I].Path.c_str()) != 0) {
      Error = Files[I].Path + ": " + std::strerror(errno);
      Temps.erase(Temps.begin(), Temps.begin() + long(I));
      Abandon();
      return false;
    }
  }
  if (Landed)
    *Landed = Files.size();
  return true;
}

std::string CleanPath(const std::string &Path) {
  fs::path P = fs::path(Path);
  if (P.is_relative())
    P = fs::current_path() / P;
  return P.lexically_normal().string();
}

} // namespace ide
