#pragma once
// Which package a phone update installs, and which flash files it may hand
// to the flashing library (pure rules; the update's own steps are in
// operations/update_phone.cpp).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rvx/values.h"

namespace rvx {

// The version of `versions` that `firmwareId` names: the first whose id or
// description equals it; when none does, the first whose description
// contains it (an empty id is contained in every text). None: nothing.
std::optional<std::size_t> ChooseFirmwareVersion(IFirmwareVersionList* versions, const std::wstring& firmwareId);

// TD_VERSION.vpl: the type designator without its first hyphen, "_", the
// version's name.
std::wstring PackageFileName(const std::wstring& typeDesignator, const std::wstring& versionName);
// TD_CPC_VERSION.vpl: the shape whose product code part the offers dropped.
std::wstring PackageFileNameWithProductCode(const std::wstring& typeDesignator, const std::wstring& productCode,
                                            const std::wstring& versionName);

// Whether Windows opens a device for this path part, whatever the folder:
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9, LPT0 to LPT9 (also with
// a superscript 1, 2 or 3), in any case, with or without an extension, after
// the trailing dots and blanks Windows strips ("nul .txt", "COM1.").
bool IsReservedDeviceName(const std::wstring& part);

// A flash file name of a package as a path under `folder`, or nothing when
// the name would leave it: empty, absolute (either separator first), with a
// drive letter or any other colon, with a ".." part, or with a part that
// names a device. Either separator separates folders; the result uses the
// platform's.
std::optional<std::wstring> FlashFilePath(const std::wstring& folder, const std::wstring& name);

// Whether `name` names a file directly in the package folder, as the VPL
// file of an update must: a name FlashFilePath keeps, without separators.
bool IsPackageFolderFileName(const std::wstring& name);

}  // namespace rvx
