// What makes a library a package the IDE loads: the exported Register and the
// version of the API it was built against.
#pragma once

/// The version of the interfaces' tables in these headers. It changes whenever
/// an interface gains, loses or reorders an operation or changes a type it
/// passes; the IDE loads only packages built against its own version, since a
/// package of another one would call the wrong entries of the tables.
#define OTA_API_VERSION 1

/// The name under which a package exports the API version it was built with.
#define OTA_API_VERSION_SYMBOL "OtaApiVersion"

/// Makes a symbol of a package visible to the IDE, whatever the library's
/// default visibility (an add-in is best built with hidden visibility, so that
/// only what is marked is the IDE's business).
#define OTA_EXPORT __attribute__((visibility("default")))

/// Put in front of the definition of the package's registration function, once
/// per package:
///
/// \code
/// OTA_EXPORT_REGISTER void Register() {
///   ota::RegisterLibraryExpert(new TMyExpert(ota::ToolServices));
/// }
/// \endcode
///
/// It exports Register with C linkage, as the IDE looks it up, and records the
/// API version (OTA_API_VERSION) that the IDE checks before it calls Register.
/// A package without that record, or with another version, is refused with
/// both versions named. The IDE calls Register once, after it has set
/// ota::ToolServices; an exception that escapes Register is reported with the
/// package's name, and the package is not kept (its experts are released,
/// and each interface it was handed and still holds is a leak the IDE
/// releases, as for a package removed).
#define OTA_EXPORT_REGISTER                                                                                  \
  extern "C" OTA_EXPORT const int OtaApiVersion = OTA_API_VERSION;                                           \
  extern "C" OTA_EXPORT
