#include "ombrex3_f_rentry.h"

#include "vcl_application.h"
#include "vcl_sysutils.h"
#include "vcl_win32.h"

#include <cstring>
#include <memory>

namespace {

struct TTypeName {
  const char *Name;
  ota::ResourceId Value;
};

constexpr TTypeName TypeNames[] = {
    {"RT_CURSOR", 1},      {"RT_BITMAP", 2},   {"RT_ICON", 3},          {"RT_MENU", 4},
    {"RT_DIALOG", 5},      {"RT_STRING", 6},   {"RT_FONTDIR", 7},       {"RT_FONT", 8},
    {"RT_ACCELERATOR", 9}, {"RT_RCDATA", 10},  {"RT_MESSAGETABLE", 11}, {"RT_GROUP_CURSOR", 12},
    {"RT_GROUP_ICON", 14}, {"RT_VERSION", 16},
};

// One block per parser, so that a quoted type and a quoted name parsed for the
// same call do not overwrite each other.
std::unique_ptr<char[]> ResTypeBuffer;
std::unique_ptr<char[]> ResNameBuffer;

bool IsQuoted(const std::string &Text) { return !Text.empty() && Text.front() == '"' && Text.back() == '"'; }

ota::ResourceId StoreQuoted(std::unique_ptr<char[]> &Buffer, const std::string &Text) {
  const std::string Inner = Text.size() > 2 ? Text.substr(1, Text.size() - 2) : std::string();
  Buffer.reset();
  Buffer = std::make_unique<char[]>(Inner.size() + 1);
  std::memcpy(Buffer.get(), Inner.c_str(), Inner.size() + 1);
  return reinterpret_cast<ota::ResourceId>(Buffer.get());
}

// Raises EConvertError for a text that is not a number.
ota::ResourceId LowWord(const std::string &Text) { return static_cast<std::uint16_t>(vcl::StrToInt(Text)); }

std::string IdToStr(ota::ResourceId Id) {
  if (Id <= 0xFFFF)
    return vcl::IntToStr(static_cast<long long>(Id));
  // The identifier may come from anywhere: copy only what can be read.
  char Copy[260];
  const char *P = reinterpret_cast<const char *>(Id);
  std::size_t N = 0;
  while (N < sizeof Copy - 1 && !IsBadReadPtr(P + N, 1) && P[N] != '\0') {
    Copy[N] = P[N];
    ++N;
  }
  Copy[N] = '\0';
  return std::string("\"") + Copy + "\"";
}

} // namespace

ota::ResourceId StrToResType(const std::string &Text) {
  for (const TTypeName &T : TypeNames)
    if (Text == T.Name)
      return T.Value;
  if (IsQuoted(Text))
    return StoreQuoted(ResTypeBuffer, Text);
  try {
    return LowWord(Text);
  } catch (const vcl::EConvertError &) {
    return 0;
  }
}

ota::ResourceId StrToResName(const std::string &Text) {
  if (IsQuoted(Text))
    return StoreQuoted(ResNameBuffer, Text);
  try {
    return LowWord(Text);
  } catch (const vcl::EConvertError &) {
    if (vcl::Application)
      vcl::Application->MessageBox("Bad name. If you want a string name, enclose it in quotes.",
                                   "Bad resource name", 0);
    return 0;
  }
}

std::string ResTypeToStr(ota::ResourceId Type) {
  for (const TTypeName &T : TypeNames)
    if (Type == T.Value)
      return T.Name;
  return IdToStr(Type);
}

std::string ResNameToStr(ota::ResourceId Name) { return IdToStr(Name); }
