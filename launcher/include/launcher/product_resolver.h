// The launcher's resolvers: which sub-folders of the current directory are products, under
// which names, which installer each one starts, the Setup button's caption and the information
// text. Plain string and file-existence logic over folder paths, runnable without any window;
// CSetupDlg's members delegate to these functions.
//
// Paths are built as the program writes them, with a backslash before each name, and nothing
// is normalised or trimmed; the platform's path rules resolve them, so a disc's "SETUP.EXE" is
// found for "Setup.exe". A folder path never ends with a separator.
//
// Errors: missing files and entries give the fall-backs. A read error of the medium passes as
// CFileException* to the caller, which the class library's message handling reports.
#pragma once

#include "classlib/cstring.h"

#include <functional>
#include <vector>

namespace zendrik::launcher {

// Ids of the launcher's texts in the module's string table.
constexpr UINT kInfoTextStringId = 1;      // shown when there is no "info.txt"
constexpr UINT kSetupCaptionStringId = 2;  // "&Setup"

// The full path of the folder's installer, or empty when it has none.
CString GetSetupCommand(CString folder);
// The folder's display name from its INI files, or empty.
CString GetProductName(CString folder);
// The Setup button's caption for the folder: its "Button" entry, else defaultCaption.
CString GetButtonText(CString folder, CString defaultCaption);
CString GetButtonText(CString folder);  // default from the module's string 2
// "info.txt" of the current directory, each line ending with CR LF; defaultText without it.
CString GetInfoText(CString defaultText);
CString GetInfoText();  // default from the module's string 1

struct Product {
    CString name;    // the display name, or the folder's own name
    CString folder;  // the current directory's full path, a backslash and the folder's name
};

// Calls `add` for each sub-folder of the current directory that holds an installer, in the
// order of the directory search, as soon as it is found: a read error part-way leaves the
// products before it delivered.
void ForEachProduct(const std::function<void(const Product&)>& add);
std::vector<Product> FindProducts();

}  // namespace zendrik::launcher
