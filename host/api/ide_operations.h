// The API's operations, one list per interface a package is handed. The
// proxies name each call by its entry (a call not listed does not compile),
// the trace writes the entry's name, and the faults that can be set are the
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// X(Operation) for each operation of the interface, in the API's order.
#define IDE_SERVICES_OPERATIONS(X)                                                                           \
  X(CloseProject)                                                                                            \
  X(OpenProject)                                                                                             \
  X(OpenProjectInfo)                                                                                         \
  X(SaveProject)                                                                                             \
  X(CloseFile)                                                                                               \
  X(OpenFile)                                                                                                \
  X(ReloadFile)                                                                                              \
  X(CreateModule)                                                                                            \
  X(CreateModuleEx)                                                                                          \
  X(GetProjectName)                                                                                          \
  X(GetUnitCount)                                                                                            \
  X(GetUnitName)                                                                                             \
  X(EnumProjectUnits)                                                                                        \
  X(GetFormCount)                                                                                            \
  X(GetFormName)                                                                                             \
  X(GetCurrentFile)                                                                                          \
  X(IsFileOpen)                                                                                              \
  X(GetNewModuleName)                                                                                        \
  X(GetModuleCount)                                                                                          \
  X(GetModuleName)                                                                                           \
  X(GetComponentCount)                                                                                       \
  X(GetComponentName)                                                                                        \
  X(GetModuleInterface)                                                                                      \
  X(GetFormModuleInterface)                                                                                  \
  X(GetMainMenu)                                                                                             \
  X(AddNotifier)                                                                                             \
  X(RemoveNotifier)                                                                                          \
  X(CreateCppModule)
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
#define IDE_EDITOR_OPERATIONS(X)                                                                             \
  X(CreateReader)                                                                                            \
  X(CreateWriter)                                                                                            \
  X(FileName)                                                                                                \
  X(LinesInBuffer)                                                                                           \
  X(MarkModified)                                                                                            \
  X(GetViewCount)
#define IDE_READER_OPERATIONS(X) X(GetText)
#define IDE_WRITER_OPERATIONS(X)                                                                             \
  X(CopyTo)                                                                                                  \
  X(DeleteTo)                                                                                                \
  X(Insert)                                                                                                  \
  X(Position)
#define IDE_FORM_OPERATIONS(X) X(GetFileName)
#define IDE_MAINMENU_OPERATIONS(X)                                                                           \
  X(GetMenuItems)                                                                                            \
  X(FindMenuItem)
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
#define IDE_RESOURCEFILE_OPERATIONS(X)                                                                       \
  X(FileName)                                                                                                \
  X(GetEntryCount)                                                                                           \
  X(GetEntry)                                                                                                \
  X(GetEntryFromHandle)                                                                                      \
  X(FindEntry)                                                                                               \
  X(DeleteHandle)                                                                                            \
  X(CreateEntry)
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
  std::string_view Interface;
  std::string_view Name;
};

#define IDE_OPERATION_ENUMERATOR(Operation) Operation,
#define IDE_OPERATION_NAME(Operation) #Operation,
// For each interface: the enumeration of its operations (TModuleOp::Save),
// their names, and the interface's name.
#define IDE_DECLARE_OPERATIONS(Id, Kind, Operations)                                                         \
  enum class T##Id##Op : std::uint8_t{Operations(IDE_OPERATION_ENUMERATOR)};                                 \
  inline constexpr const char *Id##OperationNames[] = {Operations(IDE_OPERATION_NAME)};                      \
  constexpr const char *OperationName(T##Id##Op Which) { return Id##OperationNames[std::size_t(Which)]; }    \
  constexpr const char *InterfaceName(T##Id##Op) { return Kind; }
IDE_API_INTERFACES(IDE_DECLARE_OPERATIONS)
#undef IDE_DECLARE_OPERATIONS

// Every operation of every interface, in the lists' order.
std::span<const TApiOperation> ApiOperations();

} // namespace ide
