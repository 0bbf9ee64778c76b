// The large projects the opening benchmarks work on: units with their source
// and header beside the main source, named as its use lines say.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline void WriteFile(const std::filesystem::path &File, const std::string &Text) {
  std::ofstream Out(File, std::ios::binary);
  Out << Text;
}

// Root/pUNITS with Project1.cpp and UnitN.cpp, UnitN.h for N in 1..Units.
inline std::filesystem::path MakeProject(const std::filesystem::path &Root, int Units) {
  const std::filesystem::path Dir = Root / ("p" + std::to_string(Units));
  std::filesystem::create_directories(Dir);
  std::string Main = "#include <vcl.h>\r\n#pragma hdrstop\r\n";
  for (int I = 1; I <= Units; ++I) {
    const std::string Unit = "Unit" + std::to_string(I);
    Main += "USEUNIT(\"" + Unit + ".cpp\");\r\n";
    WriteFile(Dir / (Unit + ".cpp"), "#include \"" + Unit + ".h\"\r\n");
    WriteFile(Dir / (Unit + ".h"), "#pragma once\r\n");
  }
  Main += "WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)\r\n{\r\n    return 0;\r\n}\r\n";
  WriteFile(Dir / "Project1.cpp", Main);
  return Dir;
}

} // namespace bench
