// Helpers shared by the resource file tests: owned interface references, file
// bytes, and an independent walk over a .res file's records.
#pragma once

#include "ide_resintf.h"
#include "ota_ref.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace restest {

using TFileRef = ota::TRef<ota::TIResourceFile>;
using TEntryRef = ota::TRef<ota::TIResourceEntry>;

inline std::string Fixture(const std::string &Name) { return std::string(OMBREX_RES_FIXTURES) + "/" + Name; }

inline std::string ReadBytes(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

inline void WriteBytes(const std::string &Path, const std::string &Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

inline ota::ResourceId Str(const char *S) { return reinterpret_cast<ota::ResourceId>(S); }
inline std::string Text(ota::ResourceId Id) { return Id > 0xFFFF ? reinterpret_cast<const char *>(Id) : "#"; }

inline std::uint32_t U32At(const std::string &B, std::size_t At) {
  return std::uint32_t(std::uint8_t(B[At])) | std::uint32_t(std::uint8_t(B[At + 1])) << 8 |
         std::uint32_t(std::uint8_t(B[At + 2])) << 16 | std::uint32_t(std::uint8_t(B[At + 3])) << 24;
}

// Where each record lies, found from the two size fields alone.
struct TSpan {
  std::size_t Offset, HeaderSize, End;
};
inline std::vector<TSpan> Records(const std::string &B) {
  std::vector<TSpan> Out;
  for (std::size_t At = 0; At + 8 <= B.size();) {
    const std::size_t Header = U32At(B, At + 4);
    const std::size_t End = (At + Header + U32At(B, At) + 3) & ~std::size_t(3);
    Out.push_back({At, Header, End});
    At = End;
  }
  return Out;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OMBREX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define OMBREX_SANITIZED 1
#endif
#endif

// Runs Body in a child process whose address space has room for what is
// mapped now and 256 MB more; answers what Body answered, or "crashed".
// (A sanitizer's shadow memory leaves no address space to limit: tests that
// use this skip under one.)
inline std::string InLimitedChild(const std::function<std::string()> &Body) {
  int Pipe[2];
  if (::pipe(Pipe) != 0)
    return "no pipe";
  const pid_t Child = ::fork();
  if (Child == 0) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    std::uint64_t VmKb = 0;
    while (std::getline(Status, Line))
      if (Line.rfind("VmSize:", 0) == 0)
        VmKb = std::stoull(Line.substr(7));
    const rlim_t Room = (VmKb << 10) + (std::uint64_t(256) << 20);
    const rlimit Limit{Room, Room};
    ::setrlimit(RLIMIT_AS, &Limit);
    const std::string Out = Body();
    [[maybe_unused]] const ssize_t N = ::write(Pipe[1], Out.data(), Out.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Got;
  char Buf[512];
  for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;)
    Got.append(Buf, std::size_t(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Got : "crashed";
}

} // namespace restest
