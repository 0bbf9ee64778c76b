// The API's operations, one list per interface a package is handed. The
// proxies name each call by its entry (a call not listed does not compile),
// the trace writes the entry's name, and the faults that can be set are the
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// X(Operation) for each operation of the interface, in the API's order. The
// services object's operations carry their result and parameters too, from
// which the two classes that implement that interface, the host's services and
// the proxy over them, declare their overrides (IDE_SERVICES_OVERRIDES).
#define IDE_SERVICES_OPERATIONS(X)                                                                           \
  X(CloseProject, bool, ())                                                                                  \
  X(OpenProject, bool, (const std::string &ProjName))                                                        \
  X(OpenProjectInfo, bool, (const std::string &ProjName))                                                    \
  X(SaveProject, bool, ())                                                                                   \
  X(CloseFile, bool, (const std::string &FileName))                                                          \
  X(OpenFile, bool, (const std::string &FileName))                                                           \
  X(ReloadFile, bool, (const std::string &FileName))                                                         \
  X(CreateModule, bool,                                                                                      \
    (const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,                              \
     ota::TCreateModuleFlags CreateFlags))                                                                   \
  X(CreateModuleEx, ota::TIModuleInterface *,                                                                \
    (const std::string &ModuleName, const std::string &FormName, const std::string &AncestorClass,           \
     const std::string &FileSystem, ota::TIStream *Source, ota::TIStream *Form,                              \
     ota::TCreateModuleFlags CreateFlags))                                                                   \
  X(GetProjectName, std::string, ())                                                                         \
  X(GetUnitCount, int, ())                                                                                   \
  X(GetUnitName, std::string, (int Index))                                                                   \
  X(EnumProjectUnits, bool, (ota::TProjectEnumProc EnumProc, void *Param))                                   \
  X(GetFormCount, int, ())                                                                                   \
  X(GetFormName, std::string, (int Index))                                                                   \
  X(GetCurrentFile, std::string, ())                                                                         \
  X(IsFileOpen, bool, (const std::string &FileName))                                                         \
  X(GetNewModuleName, bool, (std::string & UnitIdent, std::string & FormIdent))                              \
  X(GetModuleCount, int, ())                                                                                 \
  X(GetModuleName, std::string, (int Index))                                                                 \
  X(GetComponentCount, int, (int ModIndex))                                                                  \
  X(GetComponentName, std::string, (int ModIndex, int CompIndex))                                            \
  X(GetModuleInterface, ota::TIModuleInterface *, (const std::string &FileName))                             \
  X(GetFormModuleInterface, ota::TIModuleInterface *, (const std::string &FormName))                         \
  X(GetMainMenu, ota::TIMainMenuIntf *, ())                                                                  \
  X(AddNotifier, bool, (ota::TIAddInNotifier * AddInNotifier))                                               \
  X(RemoveNotifier, bool, (ota::TIAddInNotifier * AddInNotifier))                                            \
  X(CreateCppModule, ota::TIModuleInterface *,                                                               \
    (const std::string &ModuleName, const std::string &FormName, const std::string &AncestorClass,           \
     const std::string &FileSystem, ota::TIStream *HdrSource, ota::TIStream *Source, ota::TIStream *Form,    \
     ota::TCreateModuleFlags CreateFlags))
// Bare names, from which TModuleOp and ModuleOperationNames are both made. Having one source, a
// value and its name cannot drift apart: Save is the sixth entry, so its value is 5 and
// ModuleOperationNames[5] is "Save". An entry put in the middle shifts the values after it
// together with their names, but a value kept elsewhere as a plain number would then mean another
// operation.
#define IDE_MODULE_OPERATIONS(X)                                                                             \
  X(GetEditorInterface)                                                                                      \
  X(GetFormInterface)                                                                                        \
  X(GetProjectResource)                                                                                      \
  X(IsProjectModule)                                                                                         \
  X(Close)                                                                                                   \
  X(Save)                                                                                                    \
  X(Rename)                                                                                                  \
  X(ShowSource)                                                                                              \
  X(ShowForm)                                                                                                \
  X(AddNotifier)                                                                                             \
  X(RemoveNotifier)
// FileName stands here and in the resource file's list, just as AddNotifier and RemoveNotifier
// stand in both the services' and the module's. That does not clash, because the enumerations are
// scoped and each names array carries its interface's Id in front. In the table of all operations,
// though, a name alone does not tell which operation is meant; it takes the interface's name as
// well.
#define IDE_EDITOR_OPERATIONS(X)                                                                             \
  X(CreateReader)                                                                                            \
  X(CreateWriter)                                                                                            \
  X(FileName)                                                                                                \
  X(LinesInBuffer)                                                                                           \
  X(MarkModified)                                                                                            \
  X(GetViewCount)
// A single entry is enough: TReaderOp then has the one value 0 and its names array one element. A
// list must not be empty, since the names array takes its size from its initializer and cannot
// have none.
#define IDE_READER_OPERATIONS(X) X(GetText)
// These name the calls that plan a rewrite. THostWriter applies it when its last reference goes,
// and no entry stands for that moment. In the table from ApiOperations these are rows 46 to 49,
// counted from 0: before them come 28 rows for the services, 11 for the module, 6 for the editor
// and 1 for the reader.
#define IDE_WRITER_OPERATIONS(X)                                                                             \
  X(CopyTo)                                                                                                  \
  X(DeleteTo)                                                                                                \
  X(Insert)                                                                                                  \
  X(Position)
// An entry is just a word that becomes an enumerator and a string; nothing in this header compares
// it with the methods of the interface. Only the services' list generates declarations. When a
// method of another interface is renamed, its entry here has to be renamed too, or the table goes
// on giving the old name.
#define IDE_FORM_OPERATIONS(X) X(GetFileName)
// The Id given for this list, MainMenu, becomes part of identifiers such as TMainMenuOp and so
// must be one word, while "main menu" is free text for people. THostMainMenu passes the same text
// to TCounted, as the other host classes do with theirs, but as a literal of its own: changing one
// does not change the other.
#define IDE_MAINMENU_OPERATIONS(X)                                                                           \
  X(GetMenuItems)                                                                                            \
  X(FindMenuItem)
// Every line of a list except its last needs the closing backslash. A line comment cannot go
// between the entries, because the backslash would join the next line to it and swallow the
// entries that follow. The order here is that of the overrides in THostMenuItem; GetShortCut, the
// seventh, has the value 6.
#define IDE_MENUITEM_OPERATIONS(X)                                                                           \
  X(GetIndex)                                                                                                \
  X(GetItemCount)                                                                                            \
  X(GetItem)                                                                                                 \
  X(GetName)                                                                                                 \
  X(GetParent)                                                                                               \
  X(GetCaption)                                                                                              \
  X(GetShortCut)                                                                                             \
  X(GetFlags)                                                                                                \
  X(GetGroupIndex)                                                                                           \
  X(GetHint)                                                                                                 \
  X(GetContext)                                                                                              \
  X(GetMenuClick)
// An interface takes two steps to add: a list like this one, and a row for it in
// IDE_API_INTERFACES. The enumeration, the names array, the two name functions and the rows of
// ApiOperations all follow from that row. A list without a row compiles but has no effect, as a
// macro that nobody expands.
#define IDE_RESOURCEFILE_OPERATIONS(X)                                                                       \
  X(FileName)                                                                                                \
  X(GetEntryCount)                                                                                           \
  X(GetEntry)                                                                                                \
  X(GetEntryFromHandle)                                                                                      \
  X(FindEntry)                                                                                               \
  X(DeleteHandle)                                                                                            \
  X(CreateEntry)
// The last list, so its entries close the table: rows 72 to 80 of 81 in all. The enumerations are
// stored in eight bits, which leaves room for 256 operations in one interface; the longest list,
// that of the services, has 28.
#define IDE_ENTRY_OPERATIONS(X)                                                                              \
  X(GetResourceType)                                                                                         \
  X(GetResourceName)                                                                                         \
  X(Change)                                                                                                  \
  X(GetHeaderValue)                                                                                          \
  X(SetHeaderValue)                                                                                          \
  X(GetData)                                                                                                 \
  X(GetDataSize)                                                                                             \
  X(SetDataSize)                                                                                             \
  X(GetEntryHandle)

// X(Id, name in traces and faults, its operations) for each interface.
#define IDE_API_INTERFACES(X)                                                                                \
  X(Services, "ToolServices", IDE_SERVICES_OPERATIONS)                                                       \
  X(Module, "module", IDE_MODULE_OPERATIONS)                                                                 \
  X(Editor, "editor", IDE_EDITOR_OPERATIONS)                                                                 \
  X(Reader, "reader", IDE_READER_OPERATIONS)                                                                 \
  X(Writer, "writer", IDE_WRITER_OPERATIONS)                                                                 \
  X(Form, "form", IDE_FORM_OPERATIONS)                                                                       \
  X(MainMenu, "main menu", IDE_MAINMENU_OPERATIONS)                                                          \
  X(MenuItem, "menu item", IDE_MENUITEM_OPERATIONS)                                                          \
  X(ResourceFile, "resource file", IDE_RESOURCEFILE_OPERATIONS)                                              \
  X(Entry, "entry", IDE_ENTRY_OPERATIONS)

namespace ide {

// One operation of one interface.
struct TApiOperation {
  // The interface's name as its row in IDE_API_INTERFACES gives it, "module" for example, and not
  // the Id. A view does not own its text: the rows made by ApiOperations point at string literals,
  // which last as long as the program. A row filled from a temporary string would be left pointing
  // at nothing.
  std::string_view Interface;
  // The operation's name, a view of the literal in the interface's names array. Unique only
  // together with Interface: "AddNotifier" occurs both under "ToolServices" and under "module".
  std::string_view Name;
};

// The lists' entries are X(Operation) or, for the services, X(Operation,
// Result, Parameters): what the names need is the first.
#define IDE_OPERATION_ENUMERATOR(Operation, ...) Operation,
// The # turns the word itself into a string, so Save becomes "Save". For the services, the result
// and the parameters fall into the unused variable part; a parameter list may contain commas
// because its own parentheses hold it together as one argument. For a bare entry that part is left
// out, which C++20 allows. The comma at the end separates the elements, and one after the last is
// accepted in both an enumeration and an initializer.
#define IDE_OPERATION_NAME(Operation, ...) #Operation,
// For each interface: the enumeration of its operations (TModuleOp::Save),
// their names, and the interface's name.
#define IDE_DECLARE_OPERATIONS(Id, Kind, Operations)                                                         \
  enum class T##Id##Op : std::uint8_t{Operations(IDE_OPERATION_ENUMERATOR)};                                 \
  inline constexpr const char *Id##OperationNames[] = {Operations(IDE_OPERATION_NAME)};                      \
  constexpr const char *OperationName(T##Id##Op Which) { return Id##OperationNames[std::size_t(Which)]; }    \
  constexpr const char *InterfaceName(T##Id##Op) { return Kind; }
// For the module's row this yields TModuleOp, ModuleOperationNames and an overload each of
// OperationName and InterfaceName. The type of the argument picks the overload:
// OperationName(TModuleOp::Save) is "Save", and InterfaceName(TModuleOp::Save) is "module",
// whatever the value. OperationName indexes the array without a check, so its argument must be one
// of the enumerators and not a number cast to the type. The helper macros for enumerators and
// names have to be defined above this line, where they are expanded.
IDE_API_INTERFACES(IDE_DECLARE_OPERATIONS)
#undef IDE_DECLARE_OPERATIONS

// The declarations of the services' operations, in a class that overrides
// them all (ota.h must be included).
#define IDE_SERVICES_OVERRIDE(Operation, Result, Parameters) Result Operation Parameters override;
#define IDE_SERVICES_OVERRIDES IDE_SERVICES_OPERATIONS(IDE_SERVICES_OVERRIDE)

// Every operation of every interface, in the lists' order.
std::span<const TApiOperation> ApiOperations();

} // namespace ide
